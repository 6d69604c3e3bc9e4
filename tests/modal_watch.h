// Answers the modal windows a test opens. While a ModalWatch lives, every modal
// window that appears (a message box, a dialog) is recorded as the user would
// see it and answered: by the next answer queued with then(), or else by a
// message box's "OK" button (Esc when asked to) or by closing the window.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace duskline::test {

struct SeenModal {
    QString title;
    QString text; // a message box's text; empty for other windows
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool message_box = false;
    bool ok_is_default = false;
    bool ok_is_escape = false;
    QRect frame;
    bool closed_by_escape = false;
};

class ModalWatch {
  public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalWatch(bool answer_with_escape = false) : escape_(answer_with_escape) {
        // The timer runs inside the window's own modal loop.
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    void then(Answer answer) { answers_.push_back(std::move(answer)); }

    static Answer click(const QString& button_text) {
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
    static Answer close_window() {
        return [](QWidget* w) { w->close(); };
    }

    std::vector<SeenModal> seen;

  private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            answered_ = nullptr; // the same dialog may be shown again later
            return;
        }
        if (!modal->isVisible() || modal == answered_.data())
            return;
        // A guarded pointer: a new window may reuse the address of one answered before.
        answered_ = modal;

        SeenModal s;
        s.title = modal->windowTitle();
        s.frame = modal->frameGeometry();
        auto* box = qobject_cast<QMessageBox*>(modal);
        QAbstractButton* ok = nullptr;
        for (auto* button : modal->findChildren<QAbstractButton*>()) {
            if (!button->isVisible())
                continue;
            s.buttons << button->text();
            if (button->text() == QStringLiteral("OK"))
                ok = button;
        }
        if (box) {
            s.message_box = true;
            s.text = box->text();
            s.icon = box->icon();
            s.ok_is_default = ok && box->defaultButton() == ok;
            s.ok_is_escape = ok && box->escapeButton() == ok;
        }
        seen.push_back(s);

        Answer answer;
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
        } else if (box && escape_) {
            const size_t index = seen.size() - 1;
            answer = [this, index, ok](QWidget* w) {
                QTest::keyClick(w, Qt::Key_Escape);
                seen[index].closed_by_escape = !w->isVisible();
                if (w->isVisible() && ok)
                    ok->click();
            };
        } else if (ok) {
            answer = [ok](QWidget*) { ok->click(); };
        } else {
            answer = close_window(); // a window without OK fails its test; do not hang it
        }
        // Answer from the event loop, not from inside the poll; a window that
        // has gone may be shown again later (the result dialog is).
        QTimer::singleShot(0, modal, [this, modal, answer] {
            answer(modal);
            if (!modal->isVisible())
                answered_ = nullptr;
        });
    }

    bool escape_;
    QTimer timer_;
    std::deque<Answer> answers_;
    QPointer<QWidget> answered_;
};

} // namespace duskline::test
