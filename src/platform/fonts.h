// Fonts that travel with the disc: a skin names fonts by family, and a family that the user's
// machine lacks would fall back to another face with other metrics, so the disc carries its own.
#pragma once

#include <QString>
#include <QStringList>

namespace tavimo::platform {

// The disc's font folder, "MENUDATA\FONTS" under the base folder.
inline constexpr char kDiscFontFolder[] = "MENUDATA\\FONTS";

// Makes every TrueType or OpenType font file (.ttf, .otf, .ttc, .otc, any case) in the disc's font
// folder available to the application, so the skin can name its families. A missing folder is
// not an error (most discs use installed fonts); a file that is not a usable font is left out.
// Returns the families that the files added, in the order the files were read.
QStringList loadDiscFonts(const QString& baseFolder);

} // namespace tavimo::platform
