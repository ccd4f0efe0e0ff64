// What the menu is prepared to spend on one medium. Everything it shows comes from the medium,
// and a medium can be made to hurt: every file it reads whole, every picture it decodes and every
// text it puts into a box is held to a bound here, far above what any real disc needs, so that no
// medium can exhaust the memory or freeze the screen.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace tavimo::platform {

// A skin file is a few kilobytes of settings.
inline constexpr qint64 kMaxSkinBytes = qint64(4) << 20;
// A catalogue is a few lines per package.
inline constexpr qint64 kMaxCatalogueBytes = qint64(64) << 20;
// Entries of the catalogue: each takes four list items, a few hundred bytes each.
inline constexpr qsizetype kMaxCatalogueEntries = 100000;
// Pixels of the twenty bitmaps of a skin taken together (decoded, 4 bytes each: 256 MB). A
// skin of full-screen backgrounds at 4K uses under a quarter of it.
inline constexpr qint64 kMaxSkinPixels = qint64(64) * 1000 * 1000;
// Pixels of one package picture: a picture box shows far less.
inline constexpr qint64 kMaxPicturePixels = qint64(32) * 1000 * 1000;

// Info texts are notes of a few kilobytes. Selecting a title loads its text into the viewer, and
// the viewer lays out about a megabyte a second where a text has no line ends, so a far larger
// file would freeze the menu at every selection (and at gigabytes exhaust memory): only its
// beginning is shown.
inline constexpr qint64 kMaxInfoBytes = qint64(1) << 20;

// "4 MB", "64 MB": a byte limit as a box says it.
QString sizeText(qint64 bytes);

// Reads the file at `path` whole, unless it holds more than `maxBytes`. The size is checked
// before reading, and the reading itself stops one byte past the limit, so a file that grows
// meanwhile (or a special file that reports no size) cannot bring more. On failure returns false
// and sets `error` to the system's reason or to one that names the limit.
bool readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error);

} // namespace tavimo::platform
