// The libraries a finished disc carries beside the program (MENUDATA/LIB, put there by
// scripts/make-disc), so that the menu runs on systems that have none of them installed.
#pragma once

#include <QString>

namespace tavimo::platform {

// The folder, under the program's own folder, that holds a disc's libraries and Qt plugins.
inline constexpr char kDiscLibraryFolder[] = "MENUDATA/LIB";

// Makes Qt load its plugins only from the disc's library folder when the running program has one
// beside it: the host's own Qt plugins, of another Qt version, must not be mixed in. Only the X11
// platform plugin is carried (it runs under XWayland too), so a platform the environment asks for
// gets it as the fallback. A program without that folder (a developer's build) is left as it is.
// Call before the application object exists; its platform plugin is loaded by its constructor.
void useDiscLibraries();

// The same for a program file in `programFolder`; returns whether the disc's folder was found.
bool useDiscLibrariesOf(const QString& programFolder);

} // namespace tavimo::platform
