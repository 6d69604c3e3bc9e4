// Qt: a timer that runs inside every modal loop finds the active modal widget.
#include "modal_watch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace duskline::test {

namespace {

// Carries out one queued answer; the first field set wins, in the order file, tabs, close, button
// text.
void answer_with(const ModalWatch::Answer& answer, QWidget* modal) {
    if (!answer.file.empty()) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            ADD_FAILURE() << "no file dialog";
            modal->close();
            return;
        }
        // As a user types it: the folder, then the name in the name field.
        const QFileInfo file(QString::fromStdString(answer.file));
        // The folder goes in first so the name field needs only the bare file name; the field is
        // found by Qt's object name, and when it is absent selectFile sets the name instead.
        dialog->setDirectory(file.absolutePath());
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(file.fileName());
        else
            dialog->selectFile(file.fileName());
        static_cast<QDialog*>(dialog)->accept(); // which may ask about overwriting first
        return;
    }
    // Each key goes to whatever holds focus at that moment, since every Tab moves it: tabs of 2
    // sends Tab, Tab, Return; 0 sends Return alone; a negative count sends no keys.
    if (answer.tabs >= 0) {
        for (int i = 0; i < answer.tabs; ++i)
            QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        return;
    }
    if (answer.close) {
        modal->close();
        return;
    }
    // Matches the whole button text as Qt holds it, mnemonic ampersand included.
    for (auto* button : modal->findChildren<QAbstractButton*>())
        if (button->text().toStdString() == answer.button) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << answer.button;
    modal->close(); // do not hang the test
}

} // namespace

// Polls every 2 ms from a timer, which fires inside any running event loop, the nested loops of
// modal dialogs and menus too, and records each new window in the watch's seen list.
class ModalWatch::Watcher {
  public:
    explicit Watcher(ModalWatch& watch) : watch_(watch) {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

  private:
    void poll() {
        // A popup menu is checked first; each one is recorded once, its items as text plus a tab
        // and the shortcut text, then closed from the event loop.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            if (menu == answered_menu_.data())
                return;
            answered_menu_ = menu;
            SeenModal s;
            s.menu = true;
            for (QAction* item : menu->actions()) {
                std::string text = item->text().toStdString();
                if (!item->shortcut().isEmpty())
                    text += "\t" + item->shortcut().toString().toStdString();
                s.buttons.push_back(text);
            }
            const QRect frame = menu->frameGeometry();
            s.frame = {frame.left(), frame.top(), frame.width(), frame.height()};
            watch_.seen.push_back(s);
            QTimer::singleShot(0, menu, [menu] { menu->close(); });
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            answered_ = nullptr; // the same dialog may be shown again later
            return;
        }
        // A modal not yet visible is left for a later tick; one already answered is not answered
        // twice.
        if (!modal->isVisible() || modal == answered_.data())
            return;
        // A guarded pointer: a new window may reuse the address of one answered before.
        answered_ = modal;

        SeenModal s;
        s.title = modal->windowTitle().toStdString();
        const QRect frame = modal->frameGeometry();
        s.frame = {frame.left(), frame.top(), frame.width(), frame.height()};
        auto* box = qobject_cast<QMessageBox*>(modal);
        QAbstractButton* ok = nullptr;
        for (auto* button : modal->findChildren<QAbstractButton*>()) {
            if (!button->isVisible())
                continue;
            s.buttons.push_back(button->text().toStdString());
            // Only a button whose text is exactly OK counts as the OK button.
            if (button->text() == QStringLiteral("OK"))
                ok = button;
        }
        if (box) {
            s.message_box = true;
            s.text = box->text().toStdString();
            // Critical maps to stop; every icon other than none and Critical maps to other.
            s.icon = box->icon() == QMessageBox::NoIcon     ? BoxIcon::none
                     : box->icon() == QMessageBox::Critical ? BoxIcon::stop
                                                            : BoxIcon::other;
            s.ok_is_default = ok && box->defaultButton() == ok;
            s.ok_is_escape = ok && box->escapeButton() == ok;
        }
        if (auto* files = qobject_cast<QFileDialog*>(modal))
            s.text = files->selectedFiles().value(0).toStdString(); // the name it suggests
        watch_.seen.push_back(s);

        // Queued answers come first, one per window in order; then Escape for message boxes when
        // asked; then the OK button; else the window is closed.
        std::function<void(QWidget*)> answer;
        if (!watch_.answers.empty()) {
            answer = [given = watch_.answers.front()](QWidget* w) { answer_with(given, w); };
            watch_.answers.pop_front();
        } else if (box && watch_.answer_with_escape) {
            // An index rather than a reference, since seen may grow before this answer runs.
            const size_t index = watch_.seen.size() - 1;
            answer = [this, index, ok](QWidget* w) {
                QTest::keyClick(w, Qt::Key_Escape);
                watch_.seen[index].closed_by_escape = !w->isVisible();
                if (w->isVisible() && ok)
                    ok->click();
            };
        } else if (ok) {
            answer = [ok](QWidget*) { ok->click(); };
        } else {
            answer = [](QWidget* w) { w->close(); }; // a window without OK fails its test
        }
        // Answer from the event loop, not from inside the poll; a window that
        // has gone may be shown again later (the result dialog is).
        QTimer::singleShot(0, modal, [this, modal, answer] {
            answer(modal);
            if (!modal->isVisible())
                answered_ = nullptr;
        });
    }

    ModalWatch& watch_;
    QTimer timer_;
    // Guarded pointers become null when their widget is destroyed, so a stale address never
    // matches a new window.
    QPointer<QWidget> answered_;
    QPointer<QMenu> answered_menu_;
};

// Constructing the watch starts the watcher's timer at once; destroying it destroys the timer and
// stops polling.
ModalWatch::ModalWatch(bool escape)
    : answer_with_escape(escape), watcher_(std::make_unique<Watcher>(*this)) {}

ModalWatch::~ModalWatch() = default;

} // namespace duskline::test
