// Pictures through the clipboard (the offscreen platform's in-process one):
// round trips, what counts as a picture, flattening onto white, the size limit.
#include <array>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "clipboard.h"
#include "clipboard_helpers.h"
#include "failure.h"
#include "picture_mime_data.h"
#include "pixel_storage.h"
#include "test_pictures.h"

namespace duskline::platform {
namespace {

// QClipboard takes ownership of the data, so callers pass a new object each time.
void offer(QMimeData* contents) {
    QGuiApplication::clipboard()->setMimeData(contents);
}

QMimeData* encoded(const char* mime_type, const QByteArray& bytes) {
    auto* contents = new QMimeData;
    contents->setData(mime_type, bytes);
    return contents;
}

QByteArray png_of(const QImage& image) {
    return encoded_as(image, "PNG");
}

TEST(Clipboard, WrittenPictureIsReadBackUnchanged) {
    const Picture picture = patterned_picture(37, 23);
    write_clipboard_picture(picture);
    ASSERT_TRUE(clipboard_has_picture());
    EXPECT_EQ(read_clipboard_picture(), picture);
    // Qt's side holds red where Qt keeps it.
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(image.size(), QSize(37, 23));
    // The picture keeps red in bits 0-7, so the channels are swapped into qRgb: a picture pixel
    // 0x0064C8 gives red 0xC8, green 0x64, blue 0, that is 0xC86400 once the alpha byte is masked
    // off.
    EXPECT_EQ(image.pixel(5, 3) & 0xFFFFFF, 0xFFFFFFu & qRgb(int(picture.pixel(5, 3) & 0xFF),
                                                             int((picture.pixel(5, 3) >> 8) & 0xFF),
                                                             int(picture.pixel(5, 3) >> 16)));
}

TEST(Clipboard, CopyOffersPngThenBmpAndEncodesEachFormatOnce) {
    const Picture picture = patterned_picture(37, 23);
    write_clipboard_picture(picture);
    const QMimeData* contents = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(contents, nullptr);
    const QStringList formats = contents->formats();
    // PNG must come first and BMP second, while JPEG may sit anywhere among the formats.
    ASSERT_GE(formats.size(), 3);
    EXPECT_EQ(formats[0], "image/png");
    EXPECT_EQ(formats[1], "image/bmp");
    EXPECT_TRUE(formats.contains("image/jpeg"));
    EXPECT_EQ(decode_picture(contents->data("image/png")), picture);
    EXPECT_EQ(decode_picture(contents->data("image/bmp")), picture);
    // A clipboard manager saving everything asks for every format; asked
    // again, each gives the same bytes: nothing is encoded twice. Qt's own
    // image as bytes is the PNG already made.
    std::vector<QByteArray> first;
    for (const QString& format : formats)
        first.push_back(contents->data(format));
    for (qsizetype i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(formats[i].toStdString());
        EXPECT_FALSE(first[size_t(i)].isEmpty());
        // Comparing data pointers, not contents, proves the second request returned the stored
        // buffer rather than a fresh encoding with equal bytes.
        EXPECT_EQ(contents->data(formats[i]).constData(), first[size_t(i)].constData());
    }
    EXPECT_EQ(contents->data("application/x-qt-image").constData(),
              contents->data("image/png").constData());
}

// The senders that hand the picture over ask for a format on threads of
// their own, several receivers at once; other programs name the formats.
TEST(Clipboard, EachFormatIsEncodedOnceWhicheverThreadsAskAndOnlyWhenOffered) {
    write_clipboard_picture(patterned_picture(37, 23));
    const auto* own =
        dynamic_cast<const PictureMimeData*>(QGuiApplication::clipboard()->mimeData());
    ASSERT_NE(own, nullptr);
    std::vector<std::future<QByteArray>> asked;
    // Four threads request the BMP encoding at once; each result and the main thread's data() must
    // share one buffer.
    for (int i = 0; i < 4; ++i)
        asked.push_back(
            std::async(std::launch::async, [own] { return own->encoding("image/bmp").get(); }));
    const QByteArray bmp = own->data("image/bmp");
    for (std::future<QByteArray>& bytes : asked)
        EXPECT_EQ(bytes.get().constData(), bmp.constData());
    EXPECT_EQ(decode_picture(bmp), patterned_picture(37, 23));
    // Formats that were never offered yield empty bytes instead of an encoding.
    for (const char* not_offered : {"image/x-xpixmap", "text/plain"})
        EXPECT_TRUE(own->encoding(not_offered).get().isEmpty()) << not_offered;
}

TEST(Clipboard, DecodingTakesOnePictureBufferAndNamesTheSizeWhenShort) {
    QImage rgb(40, 30, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 200, 30));
    QImage rgba(40, 30, QImage::Format_ARGB32);
    rgba.fill(qRgba(10, 200, 30, 100));
    QImage grey16(40, 30, QImage::Format_Grayscale16);
    grey16.fill(Qt::gray);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"RGB PNG", png_of(rgb)},
                 {"RGBA PNG", png_of(rgba)},
                 {"JPEG", encoded_as(rgb, "JPEG")},
                 {"16-bit grey PNG", png_of(grey16)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must decode with room for just one allocation, then fail with no room at all.
        current_pixel_storage().fail_allocations_after(1); // the picture's own buffer, nothing more
        EXPECT_EQ(decode_picture(c.bytes).width(), 40);
        current_pixel_storage().fail_allocations_after(0);
        try {
            decode_picture(c.bytes);
            ADD_FAILURE() << "decoded without memory";
        } catch (const PictureOutOfMemory& short_of) {
            // The exception carries the size read from the header, 40 x 30, even though no pixels
            // were decoded.
            EXPECT_EQ(short_of.width, 40);
            EXPECT_EQ(short_of.height, 30);
        }
        // Each case ends by setting -1, the value the following cases start from.
        current_pixel_storage().fail_allocations_after(-1);
    }
}

TEST(Clipboard, OnlyReadableImagesCountAsPictures) {
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(clipboard_has_picture());
    // An empty clipboard neither counts as a picture nor reads as one.
    EXPECT_EQ(failure_of_reading(), "error: the picture on the clipboard could not be read");

    QGuiApplication::clipboard()->setText("a picture of a cat");
    EXPECT_FALSE(clipboard_has_picture());

    // Copied files count: paste then says what the addresses hold.
    auto* files = new QMimeData;
    // File addresses count as a picture before anything is opened; reading then fails and names
    // the path.
    files->setUrls({QUrl("file:///nonexistent/cat.png")});
    offer(files);
    EXPECT_TRUE(clipboard_has_picture());
    EXPECT_EQ(failure_of_reading(),
              "error: the copied file could not be opened (/nonexistent/cat.png)");

    // An encoded image only (as other programs offer it): readable.
    const Picture picture = patterned_picture(5, 4);
    offer(encoded("image/png", png_of(image_from_picture(picture))));
    EXPECT_TRUE(clipboard_has_picture());
    EXPECT_EQ(read_clipboard_picture(), picture);

    // Offered as an image, but its data is not one.
    offer(encoded("image/png", "not a PNG at all"));
    EXPECT_TRUE(clipboard_has_picture());
    EXPECT_EQ(failure_of_reading(), "error: the picture on the clipboard could not be read");
}

TEST(Clipboard, TransparencyPalettesAndGreyArriveAsPlainColour) {
    QImage transparent(3, 1, QImage::Format_ARGB32);
    transparent.setPixel(0, 0, qRgba(10, 20, 30, 0));    // fully transparent: white
    // Flattened onto white: red 200 x 128 / 255 rounds to 100, and white adds 255 x (255 - 128) /
    // 255 = 127, giving 227 = 0xE3; green gives 50 + 127 = 0xB1, and blue 0 + 127 = 0x7F.
    transparent.setPixel(1, 0, qRgba(200, 100, 0, 128)); // c x a / 255 rounded, + 127
    transparent.setPixel(2, 0, qRgba(200, 100, 0, 255)); // opaque: unchanged
    QImage palette(2, 1, QImage::Format_Indexed8);
    // The second colour has alpha 0, so its pixel reads as white whatever its RGB.
    palette.setColorTable({qRgb(1, 2, 3), qRgba(250, 0, 0, 0)});
    palette.setPixel(0, 0, 0);
    palette.setPixel(1, 0, 1);
    QImage grey(2, 1, QImage::Format_Grayscale16);
    reinterpret_cast<uint16_t*>(grey.scanLine(0))[0] = 0x0000;
    // 0x8080 reduces to 0x80 per channel whether the high byte is taken or the value is divided by
    // 257, so the expected grey is 0x808080.
    reinterpret_cast<uint16_t*>(grey.scanLine(0))[1] = 0x8080;

    struct Case {
        const char* name;
        QImage image;
        std::vector<uint32_t> expected; // picture pixels, red in bits 0-7
    };
    const Case cases[] = {
        {"transparent", transparent, {0xFFFFFF, 0x7FB1E3, 0x0064C8}},
        {"palette with a transparent colour", palette, {0x030201, 0xFFFFFF}},
        {"16-bit grey", grey, {0x000000, 0x808080}},
    };
    for (const Case& c : cases) {
        // Each image is read both ways: as a QImage set on the clipboard, and as PNG bytes under
        // image/png.
        for (const bool as_png : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (as_png ? ", as PNG data" : ", as an image"));
            if (as_png)
                offer(encoded("image/png", png_of(c.image)));
            else
                QGuiApplication::clipboard()->setImage(c.image);
            const Picture picture = read_clipboard_picture();
            // Asserted first, so the loop never indexes past the expected pixels.
            ASSERT_EQ(picture.width(), int32_t(c.expected.size()));
            for (int32_t x = 0; x < picture.width(); ++x)
                EXPECT_EQ(picture.pixel(x, 0), c.expected[size_t(x)]) << "pixel " << x;
        }
    }
}

// A PNG that states its size and nothing else of use: enough for its size to
// be read, never enough to decode.
QByteArray png_header_claiming(uint32_t width, uint32_t height) {
    // The standard reflected CRC-32 that PNG chunks carry; 0u - (crc & 1u) is all ones when the
    // low bit is set and zero otherwise, so the polynomial is applied only then.
    auto crc32 = [](const QByteArray& bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= uint8_t(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    auto big_endian = [](uint32_t value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        // Chunk layout: the data length, then type and data, then a CRC taken over type and data
        // but not the length.
        return big_endian(uint32_t(data.size())) + body + big_endian(crc32(body));
    };
    // 8-bit RGB, default compression, filter and interlace
    const QByteArray header =
        big_endian(width) + big_endian(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // An empty IDAT gives a readable header with no image data, so the size can be read but
    // decoding fails.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", QByteArray()) + chunk("IEND", QByteArray());
}

TEST(Clipboard, TooLargePictureIsRefusedBeforeDecoding) {
    offer(encoded("image/png", png_header_claiming(20000, 20000)));
    // 20000 x 20000 is 400 million pixels, over the pixel limit although each side is within
    // 100000.
    EXPECT_EQ(failure_of_reading(),
              "error: the picture on the clipboard is too large to paste (20000 x 20000 "
              "pixels); the largest is 268 megapixels, at most 100000 pixels on a side");
    offer(encoded("image/png", png_header_claiming(100001, 1)));
    // A single row still fails on its width alone.
    EXPECT_NE(failure_of_reading().find("(100001 x 1 pixels)"), std::string::npos);
    // Within the limits the data is decoded, and this data cannot be.
    offer(encoded("image/png", png_header_claiming(100000, 2)));
    // 100000 x 2 is 200000 pixels, within both limits, so the data goes on to decoding, where the
    // empty IDAT fails.
    EXPECT_EQ(failure_of_reading(), "error: the picture on the clipboard could not be read");
}

TEST(Clipboard, SizeLimitBoundaries) {
    struct Case {
        int64_t width, height;
        bool taken;
    };
    // 16384 x 16384 = 268435456 is taken and 16384 x 16385 = 268451840 refused, which places the
    // pixel limit between them; 100000 x 2684 = 268400000 passes and x 2685 = 268500000 fails, and
    // 100001 fails on its side even at one pixel tall.
    const Case cases[] = {
        {16384, 16384, true}, {16384, 16385, false}, {100000, 2684, true}, {100000, 2685, false},
        {100001, 1, false},   {1, 100000, true},     {1, 100001, false},   {1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        if (c.taken)
            EXPECT_NO_THROW(check_picture_size(c.width, c.height));
        else
            EXPECT_THROW(check_picture_size(c.width, c.height), Failure);
    }
}

TEST(Clipboard, EmptyPictureCannotBeWritten) {
    // A default-constructed picture has no pixels and must throw rather than reach the clipboard.
    EXPECT_THROW(write_clipboard_picture(Picture()), Failure);
}

} // namespace
} // namespace duskline::platform
