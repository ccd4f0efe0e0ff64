// Loading pictures for window backgrounds, images and picture boxes.
#pragma once

#include <QPixmap>
#include <QString>

namespace tavimo::platform {

// Loads a Windows bitmap or any format Qt reads (PNG, JPEG, GIF, ...), chosen by content rather
// than by extension. On failure returns a null pixmap and sets `error` to what went wrong.
QPixmap loadPicture(const QString& path, QString& error);

} // namespace tavimo::platform
