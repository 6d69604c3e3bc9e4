#include "main_window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "controls.h"

void put_picture_on_clipboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 3 % 256, (x + y) % 256));
    QGuiApplication::clipboard()->setImage(image);
}

void MainWindowTest::SetUp() {
    duskline::platform::set_up_application("duskline");
    form_ = std::make_unique<Tpd_form>();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
}

void MainWindowTest::TearDown() {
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

void MainWindowTest::click_go() {
    QTest::mouseClick(form_->go_button, Qt::LeftButton);
}
