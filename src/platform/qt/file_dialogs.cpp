/*
 * Asks the user, through Qt's file dialogs, which picture to open and where to save one. Each
 * function returns the chosen path in the file system's own encoding, or nothing when the dialog
 * is cancelled or selects no file. Both dialogs start in a folder shared through last_folder(),
 * which begins at the pictures folder (or home) and follows each accepted choice. The save dialog
 * offers PNG and JPEG, picks the filter from the suggested name's extension, and keeps the default
 * suffix in step with whichever filter the user selects.
 */
#include "file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

namespace duskline::platform {
namespace {

const QString png_filter = QStringLiteral("PNG image (*.png)");
const QString jpeg_filter = QStringLiteral("JPEG image (*.jpg *.jpeg)");

QString pictures_folder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Falls back to the home folder when the platform names no pictures folder or that folder does
    // not exist.
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath();
}

// The folder last opened from or saved to, shared by both dialogs.
QString& last_folder() {
    // Initialised once, on first use; later assignments through the returned reference last for
    // the rest of the program's run.
    static QString folder = pictures_folder();
    return folder;
}

// "*.png *.jpg ..." for every type Qt's readers here read.
QString readable_patterns() {
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);
    return patterns.join(QLatin1Char(' '));
}

} // namespace

std::optional<std::string> ask_which_picture_to_open() {
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("open image"), last_folder());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Pictures (") + readable_patterns() + QLatin1Char(')'),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    last_folder() = QFileInfo(path).absolutePath();
    return QFile::encodeName(path).toStdString();
}

std::optional<std::string> ask_where_to_save(const std::string& suggested) {
    const QFileInfo suggestion(QFile::decodeName(QByteArray::fromStdString(suggested)));
    // A relative or bare suggested name starts the dialog in last_folder(); an absolute one starts
    // it in that name's own folder.
    const QString folder = suggestion.isAbsolute() ? suggestion.absolutePath() : last_folder();
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("save image"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({png_filter, jpeg_filter});
    // The comparison ignores case: "scan.JPEG" gives "jpeg", which selects the JPEG filter and the
    // suffix jpg. Any other suffix, or none, gives PNG.
    const QString suffix = suggestion.suffix().toLower();
    const bool jpeg = suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg");
    dialog.selectNameFilter(jpeg ? jpeg_filter : png_filter);
    // Added to a name typed without an extension, before the dialog asks
    // about overwriting, so that it asks about the file that will be written.
    dialog.setDefaultSuffix(jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == jpeg_filter ? QStringLiteral("jpg") : QStringLiteral("png"));
    });
    // Only the name part is filled in, since the dialog already starts in the right folder.
    dialog.selectFile(suggestion.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    last_folder() = QFileInfo(path).absolutePath();
    return QFile::encodeName(path).toStdString();
}

} // namespace duskline::platform
