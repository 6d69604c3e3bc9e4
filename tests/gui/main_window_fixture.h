// A fresh main window and result dialog for each test, shown on the offscreen
// platform, and an answerer for the modal boxes the program opens.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "pd_unit.h"
#include "result_unit.h"

// What a modal window showed when it opened.
struct ModalSeen {
    QString title;
    QString text; // a message box's text; empty for the result dialog
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool result_dialog = false;
    QStringList buttons;
    int progress_value = -1; // the main window's progress bar at that moment
};

// Polls for modal windows while the program's own loops run, records each one
// and answers it with the next queued answer (by default its first button).
class ModalAnswerer {
public:
    using Answer = std::function<void(QWidget*)>;

    ModalAnswerer() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    void then(Answer answer) { answers_.push_back(std::move(answer)); }

    static Answer click(const QString& button_text);
    static Answer close_window() {
        return [](QWidget* w) { w->close(); };
    }

    std::vector<ModalSeen> seen;

private:
    void poll();

    QTimer timer_;
    std::deque<Answer> answers_;
    // A guarded pointer: a new box may reuse the address of one answered before.
    QPointer<QWidget> answered_;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Counts the runs of the resize handler from now on.
    std::shared_ptr<int> count_resizes();

    Tpd_form* form() { return form_.get(); }

    // Presses GO as the user does.
    void click_go();

    ModalAnswerer modals;

private:
    std::unique_ptr<Tpd_form> form_;
    std::unique_ptr<Tresult_form> dialog_;
};
