/*
 * Checks the Qt picture button: its up and pressed drawing from a horizontal strip of cells, which
 * cell each state uses, and that a click calls on_click once without taking the keyboard focus.
 * ButtonWindow builds a shown window with the button and a line edit; face renders the button to
 * an image, and expect_cell_at compares a cell against that image pixel by pixel.
 */
#include <functional>
#include <memory>

#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

#include "picture_button_widget.h"
#include "picture_decode.h"
#include "resources.h"

using duskline::platform::qt::PictureButtonWidget;

namespace {

// The size of one cell; cells lie side by side, so cell i starts at x = i x 61.
constexpr int cell_width = 61;
constexpr int cell_height = 23;

// The GO picture as the Qt front end draws it.
QImage go_cells() {
    return duskline::platform::image_from_picture(duskline::resources::go_button_cells());
}

// A window with the button where the program puts it, and a line edit that
// holds the keyboard focus.
struct ButtonWindow {
    // on_click is declared first, so it exists when the button receives it; it is assigned only
    // after the window is exposed, and the click test expects that assignment to count.
    explicit ButtonWindow(const QImage& cells)
        : window(std::make_unique<QWidget>()), editor(new QLineEdit(window.get())),
          button(new PictureButtonWidget(window.get(), QRect(532, 593, 69, 29), {{1.0, cells}},
                                         on_click)) {
        window->resize(960, 640);
        editor->setGeometry(10, 10, 100, 20);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        on_click = [this] { ++clicks; };
    }

    // Converted to RGB32 so that pixels compare directly with the opaque qRgb values of the cells.
    QImage face() const { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::function<void()> on_click;
    std::unique_ptr<QWidget> window;
    QLineEdit* editor;
    PictureButtonWidget* button;
    int clicks = 0;
};

// Every pixel of the cell shows at origin, except its transparent corner,
// where the button face shows.
void expect_cell_at(const QImage& face, const QImage& cell, QPoint origin, QRgb face_colour) {
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            // The bottom-left pixel of a cell is expected to show the button face instead of its
            // own colour; for example, the white corner in the colour-cells test becomes the face
            // colour.
            const bool corner = x == 0 && y == cell.height() - 1;
            const QRgb want = corner ? face_colour : cell.pixel(x, y);
            ASSERT_EQ(face.pixel(origin + QPoint(x, y)), want)
                << "cell pixel " << x << ", " << y << " at " << origin.x() << ", " << origin.y();
        }
}

QRgb button_colour(const QWidget* w) {
    return w->palette().color(QPalette::Button).rgb();
}

} // namespace

TEST(PictureButton, ShowsTheUpCellAt4x2AndMovesItOnePixelWhilePressed) {
    const QImage cells = go_cells();
    const QImage cell = cells.copy(0, 0, cell_width, cell_height);
    ButtonWindow w(cells);
    const QRgb face_colour = button_colour(w.button);

    QImage up = w.face();
    ASSERT_EQ(up.size(), QSize(69, 29));
    // 69 - 61 leaves 4 pixels on each side, and 29 - 23 leaves 2 above and 4 below.
    expect_cell_at(up, cell, QPoint(4, 2), face_colour);
    EXPECT_EQ(up.pixel(0, 0), w.button->palette().color(QPalette::Light).rgb()); // raised

    QTest::mousePress(w.button, Qt::LeftButton, {}, QPoint(30, 14));
    QImage pressed = w.face();
    // Pressing moves the cell one pixel right and down, so the pixel at 4, 2 that it uncovers
    // shows the face colour.
    expect_cell_at(pressed, cell, QPoint(5, 3), face_colour);
    EXPECT_EQ(pressed.pixel(4, 2), face_colour);
    EXPECT_EQ(pressed.pixel(0, 0), w.button->palette().color(QPalette::Shadow).rgb()); // sunken

    QTest::mouseRelease(w.button, Qt::LeftButton, {}, QPoint(30, 14));
    // After release, the drawing is identical to the up state.
    EXPECT_EQ(w.face(), up);
}

TEST(PictureButton, UsesTheFirstCellUpAndTheThirdPressed) {
    // Four cells told apart by colour, each with a white corner.
    QImage cells(4 * cell_width, cell_height, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(90, 90, 0)};
    for (int i = 0; i < 4; ++i) {
        QImage cell(cell_width, cell_height, QImage::Format_RGB32);
        cell.fill(colours[i]);
        cell.setPixel(0, cell_height - 1, qRgb(255, 255, 255));
        for (int y = 0; y < cell_height; ++y)
            for (int x = 0; x < cell_width; ++x)
                cells.setPixel(i * cell_width + x, y, cell.pixel(x, y));
    }
    ButtonWindow w(cells);

    // 30, 12 lies inside the cell both up (origin 4, 2) and pressed (origin 5, 3).
    EXPECT_EQ(w.face().pixel(30, 12), colours[0]);
    QTest::mousePress(w.button, Qt::LeftButton, {}, QPoint(30, 14));
    EXPECT_EQ(w.face().pixel(30, 12), colours[2]);
    // The corner of the pressed cell, at its origin 5, 3 plus 22 rows.
    EXPECT_EQ(w.face().pixel(5, 3 + cell_height - 1), button_colour(w.button));
    QTest::mouseRelease(w.button, Qt::LeftButton, {}, QPoint(30, 14));
}

TEST(PictureButton, ClickRaisesOnClickOnceAndLeavesTheFocusWhereItWas) {
    ButtonWindow w(go_cells());
    EXPECT_EQ(w.button->geometry(), QRect(532, 593, 69, 29));
    // Tab focus only, so a mouse click leaves the focus where it was, as the last check confirms.
    EXPECT_EQ(w.button->focusPolicy(), Qt::TabFocus); // the keyboard's, not the mouse's
    w.editor->setFocus();

    QTest::mouseClick(w.button, Qt::LeftButton, {}, QPoint(30, 14));
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.window->focusWidget(), w.editor);
}
