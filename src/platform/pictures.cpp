#include "platform/pictures.h"

#include "platform/text.h"

#include <QFile>
#include <QImageReader>

namespace tavimo::platform {

QPixmap loadPicture(const QString& path, QString& error)
{
    const QImage image = loadImage(path, error);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QImage loadImage(const QString& path, QString& error)
{
    QFile file(path);
    if (!openForReading(file, error))
        return {};
    QImageReader reader(&file);
    // A Windows bitmap goes straight to Qt's own reader: asking every picture plug-in whether it
    // knows the content loads them all, which costs start-up more than the 20 bitmaps' decoding.
    if (file.peek(2) == "BM")
        reader.setFormat("bmp");
    else
        reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        error = reader.errorString();
        return {};
    }
    return image;
}

} // namespace tavimo::platform
