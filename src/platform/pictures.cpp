#include "platform/pictures.h"

#include "platform/budgets.h"
#include "platform/text.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace tavimo::platform {

namespace {

qint64 pixels(QSize size)
{
    return qint64(std::max(0, size.width())) * std::max(0, size.height());
}

void prepare(QImageReader& reader, QFile& file)
{
    // A Windows bitmap goes straight to Qt's own reader: deciding by content, or by a named
    // format with detection left on, asks every picture plug-in first, which loads them all (and
    // the JPEG library), for pictures that are bitmaps. No plug-in reads a file that starts
    // "BM", so the choice is the one content would make.
    if (file.peek(2) == "BM") {
        reader.setFormat("bmp");
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    reader.setAutoTransform(false);
}

} // namespace

QPixmap loadPicture(const QString& path, QString& error)
{
    QImage image = loadImage(path, error, kMaxPicturePixels);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

QString tooManyPixels(QSize size, qint64 maxPixels)
{
    const QString limit = maxPixels % 1000000 == 0 ? QStringLiteral("%1 million").arg(maxPixels / 1000000)
                                                   : QString::number(maxPixels);
    return QStringLiteral("the picture is %1 x %2 pixels, more than the %3 pixels this menu decodes")
        .arg(size.width())
        .arg(size.height())
        .arg(limit);
}

QImage loadImage(const QString& path, QString& error, qint64 maxPixels)
{
    QFile file(path);
    if (!openForReading(file, error))
        return {};
    QImageReader reader(&file);
    prepare(reader, file);
    // The header's size is checked first; the allocation limit holds a file whose header says
    // less than its decoder then allocates (4 bytes a pixel, in megabytes, at least one).
    const QSize declared = reader.size();
    if (pixels(declared) > maxPixels) {
        error = tooManyPixels(declared, maxPixels);
        return {};
    }
    reader.setAllocationLimit(int(std::clamp<qint64>((maxPixels * 4 + (1 << 20) - 1) >> 20, 1, 1 << 20)));
    const QImage image = reader.read();
    if (image.isNull()) {
        error = reader.errorString();
        return {};
    }
    if (pixels(image.size()) > maxPixels) {
        error = tooManyPixels(image.size(), maxPixels);
        return {};
    }
    return image;
}

QSize pictureSize(const QString& path)
{
    QFile file(path);
    QString error;
    if (!openForReading(file, error))
        return {};
    QImageReader reader(&file);
    prepare(reader, file);
    return reader.size();
}

} // namespace tavimo::platform
