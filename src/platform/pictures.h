// Loading pictures for window backgrounds, images and picture boxes.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace tavimo::platform {

// Loads a Windows bitmap or any format Qt reads (PNG, JPEG, GIF, ...), chosen by content rather
// than by extension. On failure returns a null pixmap and sets `error` to what went wrong.
QPixmap loadPicture(const QString& path, QString& error);

// The same, decoded into an image; safe to call from any thread.
QImage loadImage(const QString& path, QString& error);

} // namespace tavimo::platform
