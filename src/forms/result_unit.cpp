#include "result_unit.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

#include "controls.h"
#include "events.h"

using duskline::platform::pixel_font;

namespace {

QPushButton* answer_button(Tresult_form* dialog, const QRect& bounds, const QString& text,
                           int result) {
    auto* button = new QPushButton(text, dialog);
    button->setGeometry(bounds);
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [dialog, result] { dialog->done(result); });
    return button;
}

} // namespace

Tresult_form::Tresult_form()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setWindowTitle("    finished");
    setModal(true);
    setFont(pixel_font("Arial", 13, true));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(215, 227, 241));
    setPalette(palette);
    setAutoFillBackground(true);

    Label1 = duskline::platform::make_label(this, {12, 8, 113, 25}, "good result?",
                                            pixel_font("Trebuchet MS", 17, true), QColor(0, 0, 255),
                                            Qt::AlignLeft | Qt::AlignTop);
    undo_button = answer_button(this, {128, 8, 90, 25}, "no  -  undo", result_undo);
    ok_button = answer_button(this, {240, 8, 48, 25}, "yes", result_yes);
    yes_copy_button = answer_button(this, {310, 8, 140, 25}, "yes  -  copy image", result_yes_copy);
    setTabOrder(yes_copy_button, ok_button);
    setTabOrder(ok_button, undo_button);
    yes_copy_button->setFocus();

    duskline::platform::dispatch([this] { FormCreate(this); });

    // The first showing of a window costs far more than later ones (its
    // native window, the fonts, the style): paid once the program is up, it
    // does not delay the first run's answer.
    QTimer::singleShot(0, this, [this] {
        create();
        QPixmap rendering(size());
        render(&rendering);
    });
}

void Tresult_form::FormCreate(QObject* /*sender*/) {
    resize(460, 40);
}

int Tresult_form::ShowModal() {
    const int result = exec();
    return result == result_yes || result == result_yes_copy ? result : result_undo;
}

// Enter presses the focused button; Escape does nothing here (there is no
// cancel button), only the close box closes the dialog without an answer.
void Tresult_form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
