#include "resources.h"

#include <QFile>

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
    return QIcon(QStringLiteral(":/duskline/duskline.ico"));
}

} // namespace duskline::resources
