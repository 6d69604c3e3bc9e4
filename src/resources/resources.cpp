#include "resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace duskline::resources {

namespace {

// The files are compiled into the program under :/duskline/, so reading them
// cannot fail once the program is built.
QByteArray embedded(const QString& name) {
    QFile file(QStringLiteral(":/duskline/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QByteArray sample_jpeg() {
    return embedded(QStringLiteral("sample.jpg"));
}

QImage go_button_cells() {
    return QImage::fromData(embedded(QStringLiteral("go_button.bmp")), "BMP")
        .convertToFormat(QImage::Format_RGB32);
}

QIcon program_icon() {
    // Every size the build draws, so that title bars, task bars and window
    // switchers each show a picture made for their size.
    QIcon icon;
    for (const QFileInfo& file : QDir(QStringLiteral(":/duskline/icons")).entryInfoList())
        icon.addFile(file.filePath());
    return icon;
}

} // namespace duskline::resources
