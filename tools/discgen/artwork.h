// The sample disc's pictures, all drawn here: the 20 bitmaps of the skin (window backgrounds,
// normal and highlighted buttons, progress track and fill) and the packages' illustrations.
// Nothing is loaded from anywhere, so the disc is the project's own work through and through.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace tavimo::discgen {

struct NamedImage {
    QString file; // the name in MENUDATA\GFX, upper case as on the original discs
    QImage image;
};

// The bitmap set, one entry per file, in the order the menu loads them first.
std::vector<NamedImage> skinBitmaps();

enum class Illustration { Starter, Extras, BigData, Setup, About };

// A package's picture for the main window's picture box, with its title drawn in.
QImage packagePicture(Illustration what, const QString& caption);

// A small emblem that travels inside the starter package.
QImage badge();

} // namespace tavimo::discgen
