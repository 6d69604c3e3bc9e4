// Qt: QTest's synthetic input, QClipboard, and timers of the event loop.
#include "driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "application_object.h"
#include "native.h"
#include "progress_bar_widget.h"

namespace duskline::test {

using platform::qt::widget;
using platform::qt::widget_as;

void set_up_application() {
    platform::qt::set_up_application("duskline");
}

// True once the platform reports the window exposed, false if QTest's wait for it times out first.
bool wait_until_shown(const platform::Form& window) {
    return QTest::qWaitForWindowExposed(widget(window));
}

void activate(const platform::Form& window) {
    QWidget* shown = widget(window);
    shown->activateWindow();
    // The keyboard goes to the window once the platform has made it active,
    // at an event pass of its own; a minute only ends a stuck run.
    if (!QTest::qWaitForWindowActive(shown, 60000))
        ADD_FAILURE() << "the window did not become active";
}

// Processes events for about the given time, so timers, posted events and repaints due by then run
// before the test reads the window.
void let_messages_through(int milliseconds) {
    QTest::qWait(milliseconds);
}

std::string window_title(const platform::Form& window) {
    return widget(window)->windowTitle().toStdString();
}

std::string caption(const platform::PushButton& button) {
    return widget_as<QAbstractButton>(button)->text().toStdString();
}

// QApplication::focusWidget belongs to the active window, so a control holding focus inside a
// window that is not active reads as unfocused here.
bool has_focus(const platform::Control& control) {
    return QApplication::focusWidget() == widget(control);
}

// With no point given, QTest presses and releases the left button at the widget's centre.
void click(const platform::Control& control) {
    QTest::mouseClick(widget(control), Qt::LeftButton);
}

// Moves one pixel per step so the widget sees every row in between: from 10 to 7 gives moves at 9,
// 8 and 7, then the release at 7; with equal ends no move is sent.
void drag_vertically(const platform::Control& control, int x, int from_y, int to_y) {
    QWidget* target = widget(control);
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(x, from_y));
    const int step = to_y >= from_y ? 1 : -1;
    for (int y = from_y + step; y != to_y + step; y += step)
        QTest::mouseMove(target, QPoint(x, y));
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(x, to_y));
}

namespace {

// Letters map to the bare key, so Ctrl is added only through the modifier argument of the click.
Qt::Key qt_key_of(Key key) {
    switch (key) {
    case Key::tab:
        return Qt::Key_Tab;
    case Key::home:
        return Qt::Key_Home;
    case Key::end:
        return Qt::Key_End;
    case Key::left:
        return Qt::Key_Left;
    case Key::right:
        return Qt::Key_Right;
    case Key::up:
        return Qt::Key_Up;
    case Key::page_up:
        return Qt::Key_PageUp;
    case Key::page_down:
        return Qt::Key_PageDown;
    case Key::escape:
        return Qt::Key_Escape;
    case Key::space:
        return Qt::Key_Space;
    case Key::enter:
        return Qt::Key_Return;
    case Key::c:
        return Qt::Key_C;
    case Key::o:
        return Qt::Key_O;
    case Key::s:
        return Qt::Key_S;
    case Key::v:
        return Qt::Key_V;
    }
    // Reached only with a value outside the enumerators, which then presses Tab.
    return Qt::Key_Tab;
}

// Where a key goes: the focus of the modal window up, else of the active
// window. The offscreen platform has no window manager to give a window its
// activation back after a modal window closes, so the window that shows
// takes it here, as a desktop would give it.
QWidget* where_keys_go() {
    // A dialog shown modally takes keys even while another window is active, so it wins; with no
    // focused child the dialog itself takes the key.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr || !active->isVisible()) {
        // Only a visible window of type Qt::Window qualifies, so dialogs and popups are passed
        // over; the first in topLevelWidgets order wins.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() == Qt::Window) {
                QApplication::setActiveWindow(top);
                active = top;
                break;
            }
    }
    // Still null when no such window shows; the caller then records a failure.
    if (active == nullptr)
        return nullptr;
    return active->focusWidget() != nullptr ? active->focusWidget() : active;
}

} // namespace

void press_key(const platform::Control& control, Key key) {
    QTest::keyClick(widget(control), qt_key_of(key));
}

void press_key_where_focused(Key key, bool with_ctrl) {
    QWidget* target = where_keys_go();
    if (target == nullptr) {
        ADD_FAILURE() << "no window takes the keyboard's input";
        return;
    }
    QTest::keyClick(target, qt_key_of(key), with_ctrl ? Qt::ControlModifier : Qt::NoModifier);
}

// Sent straight to the widget as a mouse-reason event at its centre, in widget and screen
// coordinates: a 200 by 100 widget gets (100, 50) and that point mapped to the screen.
void open_context_menu(const platform::Control& control) {
    QWidget* shown = widget(control);
    const QPoint middle(shown->width() / 2, shown->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, middle, shown->mapToGlobal(middle));
    QCoreApplication::sendEvent(shown, &event);
}

// Renders the widget into a pixmap, converts it to 32-bit RGB and masks away the top byte, so each
// pixel is 0xRRGGBB in rows from the top: pixel (x, y) sits at y * width + x.
Shot shot_of(const platform::Control& control) {
    const QImage image = widget(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Shot shot{image.width(), image.height(), {}};
    shot.pixels.reserve(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            shot.pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
    return shot;
}

// The blocker mutes the slider's signals until the function returns, so the new value reaches no
// connected slot; the slider still clamps it to its range.
void place_thumb_silently(platform::Slider& slider, int position) {
    QSlider* thumb = widget_as<QSlider>(slider);
    const QSignalBlocker block(thumb);
    thumb->setValue(position);
}

// Builds a text/uri-list with one encoded file URL per path, each ended by CRLF, then sends a drag
// enter and a drop at the window's centre offering copy or move.
void drop_files(const platform::Form& window, const std::vector<std::string>& paths) {
    QByteArray addresses;
    for (const std::string& path : paths)
        addresses += QUrl::fromLocalFile(QFile::decodeName(path.c_str())).toEncoded() + "\r\n";
    QMimeData contents;
    contents.setData("text/uri-list", addresses);
    QWidget* shown = widget(window);
    const QPoint middle(shown->width() / 2, shown->height() / 2);
    const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(middle, allowed, &contents, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shown, &enter);
    // A window that refuses the drag as it enters is offered no drop.
    if (!enter.isAccepted())
        return;
    QDropEvent drop(QPointF(middle), allowed, &contents, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shown, &drop);
}

// A zero-delay single shot runs at the next event pass of whichever loop runs, a modal one
// included; qApp as context drops it if the application goes first.
void at_next_message_pass(std::function<void()> action) {
    QTimer::singleShot(0, qApp, std::move(action));
}

class EveryMessagePass::Native {
  public:
    // Owned by the Native, so destroying the EveryMessagePass destroys the timer and thereby stops
    // it.
    QTimer timer;
};

EveryMessagePass::EveryMessagePass(std::function<void()> action)
    : native_(std::make_unique<Native>()) {
    // An interval of zero fires on every pass of the event loop that runs, nested modal loops
    // included, until stop is called.
    native_->timer.setInterval(0);
    QObject::connect(&native_->timer, &QTimer::timeout, std::move(action));
    native_->timer.start();
}

EveryMessagePass::~EveryMessagePass() = default;

void EveryMessagePass::stop() {
    native_->timer.stop();
}

class ProgressWatch::Native {
  public:
    // Kept so the destructor can cut this one connection and on_value stops with the watch.
    QMetaObject::Connection connection;
};

ProgressWatch::ProgressWatch(platform::ProgressBar& bar, std::function<void(int)> on_value)
    : native_(std::make_unique<Native>()) {
    auto* shown = widget_as<platform::qt::ProgressBarWidget>(bar);
    // The bar is also the context, so the connection ends by itself if the bar is destroyed first.
    native_->connection = QObject::connect(shown, &platform::qt::ProgressBarWidget::valueChanged,
                                           shown, std::move(on_value));
}

ProgressWatch::~ProgressWatch() {
    QObject::disconnect(native_->connection);
}

// True while any override cursor is set, whatever its shape.
bool wait_cursor_shown() {
    return QGuiApplication::overrideCursor() != nullptr;
}

// Fills the picture with a fixed pattern: pixel (10, 20) gets red 70, green 60, blue 30, each
// channel wrapping at 256.
void put_picture_on_clipboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 3 % 256, (x + y) % 256));
    QGuiApplication::clipboard()->setImage(image);
}

void offer_png_on_clipboard(const std::vector<uint8_t>& png) {
    // The clipboard takes ownership of this object, so it is not deleted here; only image/png is
    // offered, with the bytes exactly as given.
    auto* offered = new QMimeData;
    offered->setData("image/png",
                     QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
    QGuiApplication::clipboard()->setMimeData(offered);
}

void put_text_on_clipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string clipboard_text() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void clear_clipboard() {
    QGuiApplication::clipboard()->clear();
}

} // namespace duskline::test
