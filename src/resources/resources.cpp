#include "resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "program_icon.h"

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

std::vector<uint8_t> sample_jpeg() {
    const QByteArray bytes = embedded(QStringLiteral("sample.jpg"));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

Picture go_button_cells(int scale_percent) {
    const QString name = scale_percent == 100
                             ? QStringLiteral("go_button.bmp")
                             : QStringLiteral("go_button_%1.bmp").arg(scale_percent);
    const QImage image =
        QImage::fromData(embedded(name), "BMP").convertToFormat(QImage::Format_RGB32);
    Picture cells(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            cells.set_pixel(
                x, y, uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)) << 16);
        }
    return cells;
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
