// Turning the Windows-style names of a disc (catalogue entries, "MENUDATA\GFX\MAIN.BMP") into
// native paths, and the folders the program starts from.
#pragma once

#include <QString>

namespace tavimo::platform {

// The native separator as text ("/" here, "\" on Windows).
QString nativeSeparator();

// Joins `folder` and `name`, splitting `name` at "\" and "/". Each component that does not exist
// as written is looked up case-insensitively among its folder's entries (discs are authored on
// Windows); the first match in directory order wins. Components that do not exist at all are kept
// as written, so the result names the file that is missing. ".." and absolute-looking names are
// joined as plain text: opening what the catalogue names is the job.
QString resolvePath(const QString& folder, const QString& name);

// `folder` with exactly one trailing native separator.
QString withTrailingSeparator(const QString& folder);

// The folder of the running program file, as the system reports it (no trailing separator
// guaranteed).
QString programFolder();

// The current folder of the process.
QString currentFolder();

// The folder the disc's files are named relative to: `programFolder`, unless it holds no
// catalogue ("MENUDATA\MENUDATA.INI") while `currentFolder` does. That is a copy of the program
// started from a temporary folder by the disc's autorun.sh, because the medium does not let
// programs run; it is started from the medium's root, where its files are.
QString discFolder(const QString& programFolder, const QString& currentFolder);

} // namespace tavimo::platform
