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

void prepare(QImageReader& reader)
{
    reader.setDecideFormatFromContent(true);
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
    prepare(reader);
    // The header's size is checked first; the allocation limit holds a file whose header says
    // less than its decoder then allocates. Qt keeps one limit for the whole process, and
    // pictures are decoded on several threads at once, so it is set once, to the most that any
    // one picture may have (4 bytes a pixel, in megabytes), never per call: a small picture's
    // limit would make a larger one decoded beside it fail.
    static const bool limited = [] {
        const qint64 most = std::max(kMaxSkinPixels, kMaxPicturePixels);
        QImageReader::setAllocationLimit(int((most * 4 + (1 << 20) - 1) >> 20));
        return true;
    }();
    (void)limited;
    const QSize declared = reader.size();
    if (pixels(declared) > maxPixels) {
        error = tooManyPixels(declared, maxPixels);
        return {};
    }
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
    prepare(reader);
    return reader.size();
}

} // namespace tavimo::platform
