// Loading pictures for window backgrounds, images and picture boxes.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tavimo::platform {

// Loads a Windows bitmap or any format Qt reads (PNG, JPEG, GIF, ...), chosen by content rather
// than by extension. A picture of more than kMaxPicturePixels is refused before it is decoded.
// On failure returns a null pixmap and sets `error` to what went wrong.
QPixmap loadPicture(const QString& path, QString& error);

// The same, decoded into an image, refused when it has more than `maxPixels` pixels; safe to
// call from any thread.
QImage loadImage(const QString& path, QString& error, qint64 maxPixels);

// The size a picture file declares, read from its header without decoding it; an invalid size
// when the file cannot be read or its format does not tell.
QSize pictureSize(const QString& path);

// The reason a picture of `size` is refused, naming the limit.
QString tooManyPixels(QSize size, qint64 maxPixels);

} // namespace tavimo::platform
