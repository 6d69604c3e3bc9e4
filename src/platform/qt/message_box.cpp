#include "message_box.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include "events.h"
#include "form_widget.h"

namespace duskline::platform {

namespace {

// A message box that centres itself, frame included, on the primary screen
// once it knows its own size, that is when it is shown.
class CentredMessageBox : public QMessageBox {
  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // sizes the box to its text
        if (!event->spontaneous())
            move(qt::screen_centred_position(frameGeometry().size()));
    }
};

// Shows a box with the application title as its caption, one "OK" button
// (default and Esc) and plain text, and waits until it is answered.
void run_message_box(QMessageBox::Icon icon, const std::string& text) {
    // Each carriage return, alone or followed by a line feed, is one line break.
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    CentredMessageBox box;
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    run_event_loop([&] { box.exec(); });
}

} // namespace

void ShowMessage(const std::string& text) {
    run_message_box(QMessageBox::NoIcon, text);
}

void show_error_box(const std::string& text) {
    run_message_box(QMessageBox::Critical, text);
}

} // namespace duskline::platform
