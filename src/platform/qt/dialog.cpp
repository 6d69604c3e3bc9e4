#include "dialog.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

#include "events.h"
#include "native.h"
#include "widgets.h"

namespace duskline::platform {

namespace {

class DialogWidget : public QDialog {
  public:
    DialogWidget()
        : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint) {
        setModal(true);
        // The first showing of a window costs far more than later ones (its
        // native window, the fonts, the style): paid once the program is up,
        // it does not delay the first answer.
        QTimer::singleShot(0, this, [this] {
            create();
            QPixmap rendering(size());
            render(&rendering);
        });
    }

  protected:
    // Enter presses the focused button; Escape does nothing here (there is no
    // cancel button), only the close box closes the dialog without an answer.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

} // namespace

static_assert(Dialog::closed == QDialog::Rejected);

Dialog::Dialog(const std::string& title, Colour background) {
    auto* dialog = new DialogWidget;
    attach(std::make_unique<Native>(dialog));
    qt::dress_window(dialog, title, background);
}

void Dialog::set_client_size(int width, int height) {
    qt::widget(*this)->resize(width, height);
}

int Dialog::show_modal() {
    int answer = closed;
    run_event_loop([&] { answer = qt::widget_as<QDialog>(*this)->exec(); });
    return answer;
}

void Dialog::end(int answer) {
    qt::widget_as<QDialog>(*this)->done(answer);
}

} // namespace duskline::platform
