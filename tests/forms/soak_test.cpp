// A long session: cycle after cycle of paste, run and undo, run and keep,
// copy, restore, with pictures of changing sizes, for about half a minute.
// Every cycle does what it should, and the session holds no more at its end
// than after its first cycle: resident memory within a small margin, exactly
// as many objects, windows, timers and open files, and no more threads.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include "address_sanitizer.h"
#include "clipboard.h"
#include "main_window_fixture.h"
#include "picture_mime_data.h"

using duskline::Picture;
using duskline::test::address_sanitizer;

namespace {

size_t entries_in(const char* directory) {
    const std::filesystem::directory_iterator entries(directory);
    return size_t(std::distance(begin(entries), end(entries)));
}

size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// The threads there are once the work a cycle leaves running has ended: the
// copy's encoder (waited for through its PNG) and the preparation of buffers
// for the next run, which ends soon on its own.
size_t threads_once_settled() {
    if (const auto* held = dynamic_cast<const duskline::platform::PictureMimeData*>(
            QGuiApplication::clipboard()->mimeData()))
        held->png();
    size_t threads = entries_in("/proc/self/task");
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(100);
        const size_t now = entries_in("/proc/self/task");
        if (now == threads)
            break;
        threads = now;
    }
    return threads;
}

// What a session could pile up.
struct Holdings {
    size_t resident = 0;
    size_t objects = 0; // the application's, every widget's and everything they own
    size_t widgets = 0;
    size_t windows = 0;
    size_t timers = 0;
    size_t threads = 0;
    size_t open_files = 0;

    static Holdings now() {
        Holdings h;
        h.threads = threads_once_settled();
        h.resident = resident_bytes();
        QList<QObject*> objects = qApp->findChildren<QObject*>();
        objects << qApp;
        for (QWidget* window : QApplication::topLevelWidgets())
            objects << window << window->findChildren<QObject*>();
        h.objects = size_t(objects.size());
        for (QObject* object : objects)
            h.timers +=
                size_t(QAbstractEventDispatcher::instance()->registeredTimers(object).size());
        h.widgets = size_t(QApplication::allWidgets().size());
        h.windows = size_t(QApplication::topLevelWidgets().size());
        h.open_files = entries_in("/proc/self/fd");
        return h;
    }
};

// A picture as another program offers it: PNG data.
QByteArray png_picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 5 % 256, y * 11 % 256, (x ^ y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST_F(MainWindowTest, ALongSessionLeavesNothingBehind) {
    Tpd_form_probe& w = window();
    // Large (huge pages, kept and prepared buffers) and small, taken from PNG
    // data and from an image of this process in turn; the first is the
    // largest, so that the first cycle already needs all the memory any
    // cycle needs.
    const QSize sizes[] = {{2400, 1600}, {300, 200}, {1600, 1200}, {900, 1400}, {2000, 1000}};
    std::vector<QByteArray> pngs;
    for (const QSize& size : sizes)
        pngs.push_back(png_picture(size.width(), size.height()));

    auto cycle = [&](size_t n) {
        SCOPED_TRACE(n);
        const size_t which = n % std::size(sizes);
        const QSize size = sizes[which];
        if (n % 2 == 0) {
            auto* offered = new QMimeData;
            offered->setData("image/png", pngs[which]);
            QGuiApplication::clipboard()->setMimeData(offered);
        } else {
            put_picture_on_clipboard(size.width(), size.height());
        }
        modals.seen.clear();
        click(w.paste_button);
        const Picture pasted = w.loaded_bitmap;
        ASSERT_EQ(QSize(pasted.width(), pasted.height()), size);

        modals.then(ModalWatch::click("no  -  undo"));
        click(w.go_button);
        EXPECT_TRUE(w.working_bitmap == pasted);
        modals.then(ModalWatch::click("yes"));
        click(w.go_button);
        const Picture darkened = w.working_bitmap;
        EXPECT_FALSE(darkened == pasted);

        click(w.copy_button);
        EXPECT_TRUE(duskline::platform::read_clipboard_picture() == darkened);
        click(w.restore_button);
        EXPECT_TRUE(w.working_bitmap == pasted);
        EXPECT_TRUE(w.display_image.picture() == pasted);

        ASSERT_EQ(modals.seen.size(), 3u);
        EXPECT_EQ(modals.seen[0].title, "    finished");
        EXPECT_EQ(modals.seen[1].title, "    finished");
        EXPECT_EQ(modals.seen[2].text, copied_message);
    };

    // Whole rounds of the sizes for about half a minute (fewer under the
    // sanitizers, which are slower), then one cycle more: the last cycle is
    // of the same size as the first.
    constexpr size_t most_rounds = 40;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    cycle(0);
    const Holdings first = Holdings::now();
    size_t n = 1;
    for (size_t round = 0;
         round < most_rounds && (round < 2 || std::chrono::steady_clock::now() < end); ++round)
        for (size_t i = 0; i < std::size(sizes) && !HasFatalFailure(); ++i)
            cycle(n++);
    const Holdings last = Holdings::now();
    RecordProperty("cycles", int(n));

    // The sanitizer keeps freed memory aside for a while to catch its use,
    // so resident memory says nothing there; it reports leaks itself.
    if (!address_sanitizer) {
        EXPECT_LE(last.resident, first.resident + (32u << 20))
            << "after the first cycle " << (first.resident >> 20) << " MiB, after " << n << ": "
            << (last.resident >> 20) << " MiB";
    }
    EXPECT_EQ(last.objects, first.objects);
    EXPECT_EQ(last.widgets, first.widgets);
    EXPECT_EQ(last.windows, first.windows);
    EXPECT_EQ(last.timers, first.timers);
    EXPECT_LE(last.threads, first.threads);
    // None may pile up; one open for a while at the first count (seen under
    // the sanitizers) may have closed by the last.
    EXPECT_LE(last.open_files, first.open_files);
}
