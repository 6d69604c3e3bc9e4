// Qt only: an address copied from a browser comes as text/uri-list, which
// only the desktop's clipboard on Linux carries; Windows' copied files are
// paths on this computer.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "main_window_fixture.h"

TEST_F(MainWindowTest, PasteOfAnAddressElsewhereChangesNothing) {
    auto* offered = new QMimeData;
    offered->setData("text/uri-list", "https://example.org/cat.jpg\r\n");
    QGuiApplication::clipboard()->setMimeData(offered);
    expect_failed_paste_changes_nothing(
        window(), modals, -1,
        "error: the copied address is not a file on this computer (https://example.org/cat.jpg); "
        "pictures elsewhere are not fetched.");
}
