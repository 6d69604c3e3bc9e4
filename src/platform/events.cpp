#include "events.h"

#include <new>
#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include "failure.h"
#include "form.h"

namespace duskline::platform {

namespace {

// True from the start of a call_directly() platform call until a handler
// raised by it starts: that handler was called by the program, not by the
// event loop. Each handler clears it for whatever it runs itself.
bool direct_call = false;

// The first failure of a directly called handler, waiting to be thrown again
// by the innermost call_directly().
std::exception_ptr pending;

// Restores a value when the scope ends, also when it ends by an exception.
template <typename T> class Restore {
  public:
    Restore(T& variable, T value) : variable_(variable), saved_(std::exchange(variable, value)) {}
    ~Restore() { variable_ = std::move(saved_); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

  private:
    T& variable_;
    T saved_;
};

// A message box that centres itself, frame included, on the primary screen
// once it knows its own size, that is when it is shown.
class CentredMessageBox : public QMessageBox {
  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // sizes the box to its text
        if (!event->spontaneous())
            move(screen_centred_position(frameGeometry().size()));
    }
};

// Shows a box with the application title as its caption, one "OK" button
// (default and Esc) and plain text, and waits until it is answered. The
// handlers that run in its modal loop were not called by the program.
void run_message_box(QMessageBox::Icon icon, const QString& text) {
    Restore<bool> not_direct(direct_call, false);
    CentredMessageBox box;
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

void dispatch(const std::function<void()>& handler) noexcept {
    const bool direct = std::exchange(direct_call, false);
    try {
        if (handler)
            handler();
    } catch (...) {
        if (!direct)
            report_failure(std::current_exception());
        else if (!pending)
            pending = std::current_exception();
    }
    direct_call = direct;
}

void call_directly(const std::function<void()>& platform_call) {
    std::exception_ptr failure;
    {
        Restore<bool> direct(direct_call, true);
        Restore<std::exception_ptr> outer_pending(pending, nullptr);
        platform_call();
        failure = std::exchange(pending, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void process_messages() {
    Restore<bool> not_direct(direct_call, false);
    QCoreApplication::processEvents();
}

std::string failure_message(std::exception_ptr failure) {
    if (!failure)
        return "Unknown failure";
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& f) {
        return f.what();
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

void report_failure(std::exception_ptr failure) noexcept {
    try {
        const std::string text = error_box_text(failure_message(failure));
        run_message_box(QMessageBox::Critical, QString::fromStdString(text));
    } catch (...) {
        // Nothing is left to tell the user with; the program goes on.
    }
}

void ShowMessage(const std::string& text) {
    // Each carriage return, alone or followed by a line feed, is one line break.
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    run_message_box(QMessageBox::NoIcon, shown);
}

} // namespace duskline::platform
