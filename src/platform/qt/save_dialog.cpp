/*
 * Asks through a Qt save dialog for a PNG or JPEG file name, starting in a folder remembered
 * between calls: the pictures folder (or the home folder when that is missing), later the folder
 * of the last file chosen. The suggested name's extension picks the first filter and the default
 * suffix, and choosing another filter switches the suffix. Returns the path as the system's
 * file-name bytes, or nothing when cancelled.
 */
#include "save_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace duskline::platform {
namespace {

const QString png_filter = QStringLiteral("PNG image (*.png)");
const QString jpeg_filter = QStringLiteral("JPEG image (*.jpg *.jpeg)");

} // namespace

std::optional<std::string> ask_where_to_save(const std::string& suggested_name) {
    // Static, so it is shared by every call; checked each time, since the remembered folder may
    // since have gone.
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("save image"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({png_filter, jpeg_filter});
    const QString suggested = QString::fromStdString(suggested_name);
    // For example, "Photo.JPEG" selects the JPEG filter and the suffix jpg.
    const bool jpeg = suggested.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) ||
                      suggested.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive);
    dialog.selectNameFilter(jpeg ? jpeg_filter : png_filter);
    // Added to a name typed without an extension, before the dialog asks
    // about overwriting, so that it asks about the file that will be written.
    dialog.setDefaultSuffix(jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == jpeg_filter ? QStringLiteral("jpg") : QStringLiteral("png"));
    });
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    folder = QFileInfo(path).absolutePath();
    return QFile::encodeName(path).toStdString();
}

} // namespace duskline::platform
