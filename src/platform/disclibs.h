// The libraries a finished disc carries beside the program (MENUDATA/LIB, put there by
// scripts/make-disc), so that the menu runs on systems that have none of them installed.
#pragma once

#include <QString>

namespace tavimo::platform {

// The folder, under the program's own folder, that holds a disc's libraries and Qt plugins.
inline constexpr char kDiscLibraryFolder[] = "MENUDATA/LIB";

// The folder, under the disc's library folder, of the C library and loader the disc carries for
// systems whose own C library is older than the menu's (autorun.sh starts the menu through it).
inline constexpr char kDiscCLibraryFolder[] = "MENUDATA/LIB/glibc";

// The folder of the running program. Started through the disc's own loader, the kernel names
// that loader as the running program; the menu's folder is then the disc's, above the loader's.
QString runningProgramFolder();

// Makes Qt load its plugins only from the disc's library folder when the running program has one
// beside it: the host's own Qt plugins, of another Qt version, must not be mixed in. Only the X11
// platform plugin is carried (it runs under XWayland too), so it is the platform Qt starts, or
// the fallback of one the environment names. A program without that folder (a developer's build)
// is left as it is. Call before the application object exists; its constructor loads the
// platform plugin. Started through the disc's own C library, it also puts that library's
// character-set modules to use and drops the variable that named them, so that the programs the
// menu starts, which run on the system's C library, get the environment the menu got.
void useDiscLibraries();

// The same for a program file in `programFolder`; returns whether the disc's folder was found.
bool useDiscLibrariesOf(const QString& programFolder);

// Gives the environment back the platform choice it had, once the application object exists, so
// that the programs the menu starts choose their own.
void restorePlatformChoice();

} // namespace tavimo::platform
