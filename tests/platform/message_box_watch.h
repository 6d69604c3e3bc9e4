// Answers the message boxes a test opens: while a MessageBoxWatch lives, every
// modal message box that appears is recorded as the user would see it and
// closed with its "OK" button (or with Esc when asked to).
#pragma once

#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace duskline::platform::testing {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;
    bool ok_is_default;
    bool ok_is_escape;
    QRect frame;
    bool closed_by_escape = false;
};

class MessageBoxWatch {
public:
    explicit MessageBoxWatch(bool answer_with_escape = false) : escape_(answer_with_escape) {
        // The timer runs inside the box's own modal loop.
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }

    std::vector<SeenBox> seen;

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QStringList buttons;
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
            if (button->text() == QStringLiteral("OK"))
                ok = button;
        }
        seen.push_back({box->windowTitle(), box->text(), box->icon(), buttons,
                        ok && box->defaultButton() == ok, ok && box->escapeButton() == ok,
                        box->frameGeometry()});
        if (escape_) {
            QTest::keyClick(box, Qt::Key_Escape);
            seen.back().closed_by_escape = !box->isVisible();
            if (!box->isVisible())
                return;
        }
        if (ok)
            ok->click();
        else
            box->done(0); // a box without OK fails its test; do not hang it
    }

    bool escape_;
    QTimer timer_;
};

} // namespace duskline::platform::testing
