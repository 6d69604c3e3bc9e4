// The picture display: nearest-pixel stretching as seen on screen, row-wise
// assignment, partial repaints and the JPEG decoded once.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>
#include <gtest/gtest.h>

#include "display_widget.h"
#include "failure.h"
#include "test_pictures.h"

namespace duskline::platform::qt {
namespace {

QRgb on_screen(const Picture& picture, int32_t x, int32_t y) {
    const uint32_t pixel = picture.pixel(x, y);
    return qRgb(int(pixel & 0xFF), int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF));
}

struct StretchCase {
    const char* name;
    int picture_width, picture_height;
    int display_width, display_height;
    std::vector<int> columns, rows; // picture column of each screen column, row of each screen row
};

TEST(DisplayImage, EachScreenPixelShowsTheNearestPicturePixel) {
    const StretchCase cases[] = {
        {"3 x 2 enlarged to 9 x 6", 3, 2, 9, 6, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0, 1, 1, 1}},
        {"3 x 2 enlarged unevenly to 7 x 3", 3, 2, 7, 3, {0, 0, 1, 1, 1, 2, 2}, {0, 1, 1}},
        {"10 x 4 shrunk to 4 x 2", 10, 4, 4, 2, {1, 3, 6, 8}, {1, 3}},
        {"one pixel filling 3 x 2", 1, 1, 3, 2, {0, 0, 0}, {0, 0}},
        {"same size", 3, 2, 3, 2, {0, 1, 2}, {0, 1}},
    };
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayWidget display(nullptr, QRect(0, 0, c.display_width, c.display_height));
        const Picture picture = patterned_picture(c.picture_width, c.picture_height);
        display.assign(picture);
        const QImage shown = display.grab().toImage();
        ASSERT_EQ(shown.size(), QSize(c.display_width, c.display_height));
        for (int y = 0; y < c.display_height; ++y)
            for (int x = 0; x < c.display_width; ++x)
                ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF,
                          on_screen(picture, c.columns[x], c.rows[y]) & 0xFFFFFF)
                    << "screen pixel " << x << ", " << y;
        // A paint of part of the display draws that part the same.
        const QRect part(1, 1, c.display_width - 1, c.display_height - 1);
        QImage partial(part.size(), QImage::Format_RGB32);
        display.render(&partial, QPoint(), QRegion(part));
        EXPECT_TRUE(partial == shown.copy(part).convertToFormat(QImage::Format_RGB32));
    }
}

TEST(DisplayImage, AssigningIsACopyThatDoesNotRedraw) {
    DisplayWidget display(nullptr, QRect(0, 0, 6, 4));
    display.show();
    Picture first = patterned_picture(3, 2);
    display.assign(first);
    display.repaint();
    const QImage before = display.grab().toImage();
    first.set_pixel(0, 0, 0xFFFFFF); // the display keeps its own copy
    EXPECT_EQ(display.picture().pixel(0, 0), patterned_picture(3, 2).pixel(0, 0));
    EXPECT_TRUE(display.grab().toImage() == before);
}

TEST(DisplayImage, AssignRowsGivesWhatAssignGives) {
    const Picture original = patterned_picture(4, 5);
    Picture changed = original;
    for (int32_t x = 0; x < 4; ++x) {
        changed.set_pixel(x, 2, 0x0000FF);
        changed.set_pixel(x, 3, 0x00FF00);
    }
    DisplayWidget display(nullptr, QRect(0, 0, 8, 10));
    display.assign(original);
    display.assign_rows(changed, 2, 2);
    EXPECT_EQ(display.picture(), changed);
    EXPECT_EQ(original, patterned_picture(4, 5)) << "the source assigned first must not change";

    // Another size: the same as assign.
    const Picture other = patterned_picture(2, 7);
    display.assign_rows(other, 0, 1);
    EXPECT_EQ(display.picture(), other);
}

// Records the regions of the paint events the display receives.
class PaintRecorder : public QObject {
  public:
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

TEST(DisplayImage, RepaintRowsPaintsOnlyTheScreenRowsShowingThem) {
    struct Case {
        const char* name;
        int picture_height, display_height, first, count;
        QRect painted; // empty: no paint at all
    };
    // 2 rows on 6: screen rows 0-2 show row 0, 3-5 row 1. 10 rows on 4:
    // screen rows show picture rows 1, 3, 6 and 8.
    const Case cases[] = {
        {"enlarged, second row", 2, 6, 1, 1, QRect(0, 3, 5, 3)},
        {"enlarged, both rows", 2, 6, 0, 2, QRect(0, 0, 5, 6)},
        {"enlarged, range beyond the picture clipped", 2, 6, 1, 100, QRect(0, 3, 5, 3)},
        {"shrunk, rows 2 to 6", 10, 4, 2, 5, QRect(0, 1, 5, 2)},
        {"shrunk, rows no screen row shows", 10, 4, 4, 2, QRect()},
        {"rows below the picture", 2, 6, 2, 3, QRect()},
        {"no rows", 2, 6, 0, 0, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayWidget display(nullptr, QRect(0, 0, 5, c.display_height));
        display.assign(patterned_picture(3, c.picture_height));
        display.show();
        QApplication::processEvents();
        PaintRecorder recorder;
        display.installEventFilter(&recorder);
        display.repaint_rows(c.first, c.count);
        display.removeEventFilter(&recorder);
        if (c.painted.isEmpty()) {
            EXPECT_TRUE(recorder.regions.empty());
        } else {
            ASSERT_EQ(recorder.regions.size(), 1u);
            EXPECT_EQ(recorder.regions[0], QRegion(c.painted));
        }
    }
}

TEST(DisplayImage, JpegIsDecodedOnceAtTheFirstPictureCall) {
    QFile file(DUSKLINE_SAMPLE_JPEG);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    DisplayWidget display(nullptr, QRect(0, 0, 90, 55));
    const QByteArray jpeg = file.readAll();
    display.set_jpeg(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
    const Picture first = display.picture();
    const Picture second = display.picture();
    EXPECT_EQ(first.width(), 1350);
    EXPECT_EQ(first.height(), 825);
    EXPECT_TRUE(first.shares_storage_with(second));
    // What is painted is that picture, shrunk.
    EXPECT_EQ(display.grab().toImage().pixel(0, 0) & 0xFFFFFF, on_screen(first, 7, 7) & 0xFFFFFF);
}

TEST(DisplayImage, CorruptJpegPaintsNothingAndThrowsFromPicture) {
    DisplayWidget display(nullptr, QRect(0, 0, 8, 8));
    const std::string corrupt = "not a JPEG";
    display.set_jpeg(std::vector<uint8_t>(corrupt.begin(), corrupt.end()));
    display.show();
    display.repaint(); // must not throw
    EXPECT_THROW(display.picture(), Failure);
}

} // namespace
} // namespace duskline::platform::qt
