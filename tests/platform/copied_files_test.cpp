// Pasting copied files: the addresses a file manager puts on the clipboard,
// the first readable picture among them, turned by its orientation tag; a
// clear message for every address that gives none.
#include <string>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "clipboard.h"
#include "clipboard_helpers.h"
#include "exif_jpeg.h"
#include "failure.h"
#include "test_pictures.h"

namespace duskline::platform {
namespace {

class CopiedFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString write_png(const QString& name, const Picture& picture) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image_from_picture(picture).save(path, "PNG"));
        return path;
    }

    QTemporaryDir dir;
};

std::string url(const QString& path) {
    return QUrl::fromLocalFile(path).toEncoded().toStdString();
}

void offer(const char* format, const std::string& text) {
    auto* contents = new QMimeData;
    contents->setData(format, QByteArray::fromStdString(text));
    QGuiApplication::clipboard()->setMimeData(contents);
}

TEST_F(CopiedFiles, FirstReadablePictureAmongTheAddressesIsTaken) {
    const Picture first = patterned_picture(6, 4), second = patterned_picture(3, 5);
    const QString text = write("notes.txt", "a shopping list\n");
    const QString picture = write_png("holiday photo.png", first); // a space: %20 in the address
    const QString other = write_png("other.png", second);
    const std::string list = "# copied\r\nhttps://example.org/a.jpg\r\n" + url(text) + "\r\n" +
                             url(picture) + "\r\n" + url(other) + "\r\n";
    struct Case {
        const char* name;
        const char* format;
        std::string text;
    };
    const Case cases[] = {
        {"a uri-list", "text/uri-list", list},
        {"GNOME's copied files", "x-special/gnome-copied-files",
         "copy\n" + url(text) + "\n" + url(picture) + "\n" + url(other)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offer(c.format, c.text);
        EXPECT_TRUE(clipboard_has_picture());
        EXPECT_EQ(read_clipboard_picture(), first);
    }
}

TEST_F(CopiedFiles, AddressWithoutAReadablePictureIsNamed) {
    const QString text = write("notes.txt", "a shopping list\n");
    const QString broken = write("broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + "garbage");
    const QString missing = dir.filePath("gone.jpg");
    const std::string tag = " (" + dir.path().toStdString() + "/";
    const struct {
        const char* name;
        std::string list;
        std::string message;
    } cases[] = {
        {"elsewhere", "sftp://user:secret@host/cat.jpg",
         "error: the copied address is not a file on this computer (sftp://user@host/cat.jpg); "
         "pictures elsewhere are not fetched"},
        {"a file on another host", "file://fileserver/photos/cat.jpg",
         "error: the copied address is not a file on this computer "
         "(file://fileserver/photos/cat.jpg); pictures elsewhere are not fetched"},
        {"missing", url(missing), "error: the copied file could not be opened" + tag + "gone.jpg)"},
        {"a folder", url(dir.path()),
         "error: the copied file could not be opened (" + dir.path().toStdString() + ")"},
        {"not a picture", url(text),
         "error: the copied file is not a picture" + tag + "notes.txt)"},
        {"a damaged picture", url(broken),
         "error: the picture in the copied file could not be read" + tag + "broken.png)"},
        {"none of several", url(text) + "\n" + url(missing) + "\n",
         "error: the copied file is not a picture" + tag +
             "notes.txt); nor is the other copied address a readable picture on this computer"},
        {"no address at all", "# nothing\r\n", "error: the copied addresses name no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        offer("text/uri-list", c.list);
        EXPECT_TRUE(clipboard_has_picture());
        EXPECT_EQ(failure_of_reading(), c.message);
    }
}

TEST_F(CopiedFiles, PictureOnTheClipboardWinsOverAddresses) {
    const Picture on_clipboard = patterned_picture(4, 4);
    const QString file = write_png("file.png", patterned_picture(5, 5));
    auto* contents = new QMimeData;
    contents->setUrls({QUrl::fromLocalFile(file)});
    contents->setImageData(image_from_picture(on_clipboard));
    QGuiApplication::clipboard()->setMimeData(contents);
    EXPECT_EQ(read_clipboard_picture(), on_clipboard);
}

TEST_F(CopiedFiles, TooLargePictureIsRefusedNamingItsFile) {
    QImage wide(100001, 1, QImage::Format_Mono); // 12.5 KB of pixels, beyond the side limit
    wide.fill(0);
    const QString path = dir.filePath("wide.png");
    ASSERT_TRUE(wide.save(path, "PNG"));
    offer("text/uri-list", url(path));
    EXPECT_EQ(failure_of_reading(),
              "error: the picture in the copied file (" + path.toStdString() +
                  ") is too large to paste (100001 x 1 pixels); the largest is 268 megapixels, at "
                  "most 100000 pixels on a side");
}

// Where the stored pixel (x, y) of a width x height picture is shown under
// each EXIF orientation, written out from the tag's definition.
QPoint shown_at(int orientation, int x, int y, int width, int height) {
    switch (orientation) {
    case 2:
        return {width - 1 - x, y}; // mirrored
    case 3:
        return {width - 1 - x, height - 1 - y}; // turned 180 degrees
    case 4:
        return {x, height - 1 - y}; // flipped
    case 5:
        return {y, x}; // transposed
    case 6:
        return {height - 1 - y, x}; // turned 90 degrees clockwise
    case 7:
        return {height - 1 - y, width - 1 - x}; // transversed
    case 8:
        return {y, width - 1 - x}; // turned 90 degrees anticlockwise
    default:
        return {x, y};
    }
}

TEST_F(CopiedFiles, OrientationTagTurnsThePictureAsAViewerShowsIt) {
    const int width = 24, height = 16; // JPEG blocks: 8 x 8
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, (x * y) % 256));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QByteArray jpeg = jpeg_with_orientation(image, orientation);
        // The stored pixels, as the JPEG decodes, are the reference.
        const Picture stored = decode_picture(jpeg);
        ASSERT_EQ(stored.width(), width);
        const QString path = write("photo.jpg", jpeg);
        offer("text/uri-list", url(path));
        const Picture shown = read_clipboard_picture();
        const bool turned = orientation >= 5;
        ASSERT_EQ(shown.width(), turned ? height : width);
        ASSERT_EQ(shown.height(), turned ? width : height);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QPoint at = shown_at(orientation, x, y, width, height);
                wrong += shown.pixel(at.x(), at.y()) != stored.pixel(x, y);
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
} // namespace duskline::platform
