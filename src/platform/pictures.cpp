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

// Qt's allocation limit is one for the whole process, and the skin's bitmaps are decoded side by
// side: set per picture, a small bitmap's limit refused the main window's background decoded at
// the same moment. It is set once, to what the largest budget needs (4 bytes a pixel); each
// picture's own budget is held by the checks of its declared and its decoded size.
void holdAllocationsToTheLargestBudget()
{
    static const bool set = [] {
        const qint64 bytes = std::max(kMaxSkinPixels, kMaxPicturePixels) * 4;
        QImageReader::setAllocationLimit(int((bytes + (1 << 20) - 1) >> 20));
        return true;
    }();
    (void)set;
}

void prepare(QImageReader& reader)
{
    holdAllocationsToTheLargestBudget();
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
    // The header's size is checked first; the process's allocation limit holds a file whose
    // header says less than its decoder then allocates.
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
