// Fonts that travel with the disc: a skin names fonts by family, and a family that the user's
// machine lacks would fall back to another face with other metrics, so the disc carries its own.
#pragma once

#include <QString>
#include <QStringList>

#include <thread>

namespace tavimo::platform {

// The disc's font folder, "MENUDATA\FONTS" under the base folder.
inline constexpr char kDiscFontFolder[] = "MENUDATA\\FONTS";

// Makes every TrueType or OpenType font file (.ttf, .otf, .ttc, .otc, any case) in the disc's font
// folder available to the application, so the skin can name its families. A missing folder is
// not an error (most discs use installed fonts); a file that is not a usable font is left out.
// Returns the families that the files added, in the order the files were read.
QStringList loadDiscFonts(const QString& baseFolder);

// Reads the system's font configuration on a thread of its own while the program starts: the
// toolkit does it on the user-interface thread when the first window asks for a font, and it is
// one of the dearest steps on the way to the first window. Where the toolkit does not use
// fontconfig, this does nothing. Its end is waited for when the object goes.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace tavimo::platform
