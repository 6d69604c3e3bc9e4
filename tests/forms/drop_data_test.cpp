// Qt only: pictures and addresses dragged from other programs onto the window
// are taken as a paste, without the clipboard, and always as a copy; anything
// else, and anything during a run, is refused as the drag enters. (Files
// dropped from a file manager, on every front end: drop_test.cpp.)
#include <string>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "main_window_fixture.h"
#include "png_files.h"

using duskline::Picture;

namespace {

QByteArray bytes_of(const std::vector<uint8_t>& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

// Whether the window took the drag as it entered (the pointer says yes) and
// then the drop, and whether as a copy (a move has a file manager delete the
// file).
struct DropOutcome {
    bool entered;
    bool dropped;
    bool copied;
};

// Drags contents over the window's middle and drops them there, as the
// window system delivers a drag from another program.
DropOutcome drag_and_drop(const Tpd_form_probe& w, const QMimeData& contents,
                          Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction) {
    QWidget* window = widget(w.form);
    const QPoint middle(window->width() / 2, window->height() / 2);
    // Shift: the user asks for a move.
    QDragEnterEvent enter(middle, allowed, &contents, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(middle), allowed, &contents, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(window, &drop);
    return {enter.isAccepted(), drop.isAccepted(),
            enter.dropAction() == Qt::CopyAction && drop.dropAction() == Qt::CopyAction};
}

class DropDataTest : public MainWindowTest {
  protected:
    // Drops contents and lets the window read them.
    DropOutcome drop(const QMimeData& contents,
                     Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction) {
        const DropOutcome outcome = drag_and_drop(window(), contents, allowed);
        duskline::test::let_messages_through();
        return outcome;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        EXPECT_TRUE(dir.isValid());
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(DropDataTest, FileFromAFileManagerIsTaken) {
    Tpd_form_probe& w = window();
    duskline::test::put_text_on_clipboard("left alone");
    const QString photo =
        write("photo 1.png", bytes_of(duskline::test::one_colour_png(300, 200, {9, 8, 7})));
    QMimeData contents;
    contents.setData("text/uri-list", "https://example.org/a.png\r\n" +
                                          QUrl::fromLocalFile(photo).toEncoded() + "\r\n");
    const DropOutcome outcome = drop(contents);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_TRUE(outcome.copied);

    expect_dropped_photo_shown(w, modals);
}

// As a browser drags an image: the picture with its address and some HTML.
TEST_F(DropDataTest, PictureDataIsTaken) {
    Tpd_form_probe& w = window();
    QMimeData contents;
    contents.setData("text/html", "<img src=\"https://example.org/cat.png\">");
    contents.setData("image/png", bytes_of(duskline::test::one_colour_png(1000, 1000, {1, 2, 3})));
    const DropOutcome outcome = drop(contents);

    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(w.image_width(), 1000);
    EXPECT_EQ(w.display_image.bounds(), (Rect{205, 15, 550, 550}));
    EXPECT_EQ(w.loaded_bitmap.pixel(0, 0), 1u | 2u << 8 | 3u << 16);
}

// Also a picture that may only be moved: the program that dragged it would
// delete what it dragged.
TEST_F(DropDataTest, NothingPictorialAndMovesAreRefusedQuietly) {
    Tpd_form_probe& w = window();
    const Picture before = w.loaded_bitmap;
    QMimeData text;
    text.setText("just words");
    QMimeData nothing;
    QMimeData picture;
    picture.setData("image/png", bytes_of(duskline::test::one_colour_png(30, 20, {1, 2, 3})));
    const struct {
        const char* name;
        const QMimeData& contents;
        Qt::DropActions allowed;
    } cases[] = {
        {"text", text, Qt::CopyAction | Qt::MoveAction},
        {"nothing", nothing, Qt::CopyAction},
        {"a picture to be moved", picture, Qt::MoveAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DropOutcome outcome = drop(c.contents, c.allowed);
        EXPECT_FALSE(outcome.entered);
        EXPECT_FALSE(outcome.dropped);
    }
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_TRUE(w.loaded_bitmap.shares_storage_with(before));
}

TEST_F(DropDataTest, DataThatGivesNoPictureSaysWhyAndChangesNothing) {
    Tpd_form_probe& w = window();
    QMimeData broken;
    broken.setData("image/png", "\x89PNG\r\n\x1a\n and then nothing");
    QMimeData large;
    large.setData("image/png", bytes_of(duskline::test::one_colour_png(1000, 800, {1, 2, 3})));
    const struct {
        const char* name;
        const QMimeData& contents;
        int64_t allocations; // before memory runs out; -1: never
        std::string message;
    } cases[] = {
        // As paste says of the same data.
        {"unreadable data", broken, -1, "error: the picture on the clipboard could not be read."},
        {"no memory", large, 0,
         "error: not enough memory to paste this picture (1000 x 800 pixels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_failed_load_changes_nothing(w, modals, c.allocations, c.message,
                                           [&] { drop(c.contents); });
    }
}

TEST_F(DropDataTest, DragDuringARunIsRefusedAsItEnters) {
    Tpd_form_probe& w = window();
    QMimeData contents;
    contents.setData("image/png", bytes_of(duskline::test::one_colour_png(300, 200, {1, 2, 3})));
    DropOutcome during{true, true, true};
    duskline::test::at_next_message_pass([&] { during = drag_and_drop(w, contents); });
    modals.then(ModalWatch::click("no  -  undo"));
    click_go();
    duskline::test::let_messages_through();

    EXPECT_FALSE(during.entered);
    EXPECT_FALSE(during.dropped);
    ASSERT_EQ(modals.seen.size(), 1u); // the result dialog alone
    EXPECT_EQ(w.image_width(), 1350);
    EXPECT_EQ(w.image_height(), 825);
}

} // namespace
