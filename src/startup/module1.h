// The start-up procedure: turns the program folder and its data folder into a styled, shown
// main window.
#pragma once

#include "startup/forms.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <span>
#include <vector>

namespace tavimo::windowkit {
class SkinWindow;
}

namespace tavimo::startup {

// One bitmap load of start-up: the file, relative to the current folder, and its target. An
// empty control name means the window's background.
struct BitmapLoad {
    const char* file;
    FormId form;
    const char* control;
};

// The 30 loads, in the order they happen.
std::span<const BitmapLoad> bitmapLoads();

// The skin file under the base folder.
QString skinFilePath(const QString& baseFolder);

// Why a skin bitmap of `size` is refused: it does not fit in what is left of the pixel budget that
// the skin's bitmaps share (platform::kMaxSkinPixels, given out in the table's order).
QString skinBitmapTooLarge(QSize size);

// How the skin bitmaps' pixel budget is shared out, from the sizes the files' headers declare,
// before anything is decoded: in table order, every file with a declared size takes its share, or
// is refused when it does not fit in what is left. A file whose header tells no size is decoded
// at its turn against what the sized files have left (`unsizedBudget`), which each such file
// that decodes then reduces by its own pixels. Start-up and the checker both go by this.
struct BitmapShare {
    enum Kind { Granted, Refused, Unsized } kind = Unsized;
    qint64 pixels = 0; // Granted: the file's declared pixels, its decoding limit
};
struct BitmapBudgetPlan {
    std::vector<BitmapShare> shares; // one for each size given, in the same order
    qint64 unsizedBudget = 0;
};
BitmapBudgetPlan planBitmapBudget(std::span<const QSize> declaredSizes, qint64 budget);

// Gives `picture` to the target of `load`: the window's background, an image or a picture box.
void setBitmap(windowkit::SkinWindow& window, const BitmapLoad& load, const QPixmap& picture);

// What start-up says when it ends: a bitmap that does not load, a skin file that cannot be read,
// a skin line whose value cannot be converted (`lineNumber` counts from 1).
QString bitmapErrorText(const BitmapLoad& load, const QString& path, const QString& error);
QString skinFileErrorText(const QString& path, const QString& error);
QString skinLineErrorText(const QString& path, int lineNumber, const QString& line, const QString& reason);

// Runs start-up on `forms`: the main window's load step (music, catalogue), the base folder, the
// bitmaps, the skin file, then shows the main window. Failures end the program through the
// dialog seam.
void Main(Forms& forms);

} // namespace tavimo::startup
