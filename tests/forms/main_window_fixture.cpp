#include "main_window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "application_object.h"

void put_picture_on_clipboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 3 % 256, (x + y) % 256));
    QGuiApplication::clipboard()->setImage(image);
}

void MainWindowTest::SetUp() {
    duskline::platform::qt::set_up_application("duskline");
    form_ = std::make_unique<Tpd_form>();
    probe_ = std::make_unique<Tpd_form_probe>(*form_);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget(*form_)));
}

void MainWindowTest::TearDown() {
    probe_.reset();
    form_.reset();
}

std::shared_ptr<int> MainWindowTest::count_resizes() {
    auto count = std::make_shared<int>(0);
    auto original = form_->on_resize;
    form_->on_resize = [count, original] {
        ++*count;
        original();
    };
    return count;
}

void click(const duskline::platform::Control& control) {
    QTest::mouseClick(widget(control), Qt::LeftButton);
}

void MainWindowTest::click_go() {
    click(probe_->go_button);
}
