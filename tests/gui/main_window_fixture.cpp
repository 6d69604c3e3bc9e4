/*
 * Builds a fresh main form and result dialog for each GUI test, and records and answers each modal
 * window once per appearance. SetUp publishes both windows through pd_form and result_form and
 * waits for the form to be exposed; TearDown destroys them and clears those pointers. poll records
 * a newly active modal window, then answers it with the next queued answer or a default click,
 * posted to the event loop.
 */
#include "main_window_fixture.h"

#include <QPushButton>

#include "controls.h"

// With no button of exactly that text, the test fails and the window is closed, so its modal loop
// still ends.
ModalAnswerer::Answer ModalAnswerer::click(const QString& button_text) {
    return [button_text](QWidget* w) {
        for (auto* button : w->findChildren<QAbstractButton*>())
            if (button->text() == button_text) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << button_text.toStdString();
        w->close();
    };
}

void ModalAnswerer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        answered_ = nullptr;
        return;
    }
    // A window stays active until its posted answer runs, so it is recorded only once.
    if (modal == answered_.data())
        return;
    answered_ = modal;

    ModalSeen s;
    s.title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        s.text = box->text();
        s.icon = box->icon();
    }
    s.result_dialog = modal == result_form;
    for (auto* button : modal->findChildren<QAbstractButton*>())
        if (button->isVisible())
            s.buttons << button->text();
    if (pd_form)
        s.progress_value = pd_form->progress_bar->value();
    seen.push_back(s);

    Answer answer;
    if (!answers_.empty()) {
        answer = std::move(answers_.front());
        answers_.pop_front();
    } else {
        answer = [](QWidget* w) {
            auto buttons = w->findChildren<QAbstractButton*>();
            if (buttons.isEmpty())
                w->close();
            else
                buttons.first()->click();
        };
    }
    // Answer from the event loop, not from inside the poll.
    QTimer::singleShot(0, modal, [modal, answer] { answer(modal); });
}

void MainWindowTest::SetUp() {
    duskline::platform::set_up_application("duskline");
    form_ = std::make_unique<Tpd_form>();
    pd_form = form_.get();
    dialog_ = std::make_unique<Tresult_form>();
    result_form = dialog_.get();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
}

void MainWindowTest::TearDown() {
    // The dialog goes first, and both global pointers are cleared so nothing later reaches
    // destroyed windows.
    dialog_.reset();
    result_form = nullptr;
    form_.reset();
    pd_form = nullptr;
}

std::shared_ptr<int> MainWindowTest::count_resizes() {
    auto count = std::make_shared<int>(0);
    auto original = form_->on_resize;
    // The previous handler still runs after the count; two resizes leave *count at 2.
    form_->on_resize = [count, original] {
        ++*count;
        original();
    };
    return count;
}

void MainWindowTest::click_go() { QTest::mouseClick(form_->go_button, Qt::LeftButton); }
