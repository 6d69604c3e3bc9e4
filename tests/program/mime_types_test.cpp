// The picture types the menu entry offers to open ("Open with") and the
// software centre lists are the same, and the program reads every one.
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString contents_of(const char* path) {
    QFile file(QString::fromUtf8(path));
    // A file that fails to open is reported with its path, but reading goes on and returns
    // whatever readAll gives.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

QStringList desktop_entry_types() {
    // MultilineOption lets ^ and $ match at every line, so the MimeType line is found anywhere in
    // the desktop file.
    const QRegularExpression line(QStringLiteral("^MimeType=(.*)$"),
                                  QRegularExpression::MultilineOption);
    const QString types = line.match(contents_of(DUSKLINE_DESKTOP_FILE)).captured(1);
    // SkipEmptyParts drops the piece after the trailing semicolon, so "image/png;image/jpeg;"
    // gives two types.
    return types.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList metainfo_types() {
    QStringList types;
    const QRegularExpression element(QStringLiteral("<mediatype>([^<]*)</mediatype>"));
    // globalMatch yields the media types in document order, and the comparison below depends on
    // that order.
    for (const auto& match : element.globalMatch(contents_of(DUSKLINE_METAINFO_FILE)))
        types << match.captured(1);
    return types;
}

TEST(MimeTypesTest, MenuEntryAndMetadataOfferWhatTheProgramReads) {
    const QStringList offered = desktop_entry_types();
    ASSERT_FALSE(offered.isEmpty());
    // The two lists must agree in order and in count, not merely as sets.
    EXPECT_EQ(metainfo_types(), offered);
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : offered)
        EXPECT_TRUE(readable.contains(type.toLatin1())) << type.toStdString();
}

} // namespace
