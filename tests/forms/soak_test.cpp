// A long session: cycle after cycle of paste, run and undo, run and keep,
// copy, restore, with pictures of changing sizes, for about half a minute.
// Every cycle does what it should, and the session holds no more at its end
// than after its first round of sizes: exactly as many picture buffers in use
// and kept, objects, windows, timers and open files, no more threads, and the
// heap and resident memory within a small margin.
#include <malloc.h>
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

// Bytes the heap has handed out and not had back.
size_t heap_in_use() {
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#else
    return 0;
#endif
}

// What a session could pile up.
struct Holdings {
    size_t pixel_buffers = 0; // in use: the pictures' and the clipboard's
    size_t kept_buffers = 0;  // the window's, for its runs
    size_t heap = 0;
    size_t resident = 0;
    size_t objects = 0; // the application's, every widget's and everything they own
    size_t widgets = 0;
    size_t windows = 0;
    size_t timers = 0;
    size_t threads = 0;
    size_t open_files = 0;

    static Holdings now(Tpd_form_probe& w) {
        Holdings h;
        h.threads = threads_once_settled();
        w.pixel_storage.wait_for_preparation();
        h.pixel_buffers = w.pixel_storage.buffers_in_use();
        h.kept_buffers = w.pixel_storage.kept_sizes().size();
        h.heap = heap_in_use();
        // Free memory that the heap holds on to, above all in the arenas of
        // worker threads come and gone (how much depends on how the threads
        // met, so on the machine's load), is no leak: it goes back first.
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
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
    // largest, so that the first round already needs all the memory any
    // round needs.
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

    // A first round of the sizes and one cycle more warms what a session
    // warms once (Qt's plugins and caches); then whole rounds for about half
    // a minute (fewer under the sanitizers, which are slower): the last cycle
    // is of the same size as the one before the first count.
    constexpr size_t most_rounds = 40;
    size_t n = 0;
    while (n <= std::size(sizes) && !HasFatalFailure())
        cycle(n++);
    const Holdings first = Holdings::now(w);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (size_t round = 0;
         round < most_rounds && (round < 2 || std::chrono::steady_clock::now() < end); ++round)
        for (size_t i = 0; i < std::size(sizes) && !HasFatalFailure(); ++i)
            cycle(n++);
    const Holdings last = Holdings::now(w);
    RecordProperty("cycles", int(n));

    EXPECT_EQ(last.pixel_buffers, first.pixel_buffers);
    EXPECT_EQ(last.kept_buffers, first.kept_buffers);
    // The sanitizer keeps freed memory aside for a while to catch its use,
    // so the heap and resident memory say nothing there; it reports leaks
    // itself.
    if (!address_sanitizer) {
        EXPECT_LE(last.heap, first.heap + (8u << 20))
            << "after the first round " << (first.heap >> 10) << " KiB, after " << n
            << " cycles: " << (last.heap >> 10) << " KiB";
        EXPECT_LE(last.resident, first.resident + (32u << 20))
            << "after the first round " << (first.resident >> 20) << " MiB, after " << n
            << " cycles: " << (last.resident >> 20) << " MiB";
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
