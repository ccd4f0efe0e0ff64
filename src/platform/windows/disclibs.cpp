#include "platform/disclibs.h"

#include <QCoreApplication>

namespace tavimo::platform {

// Windows starts the program itself, never through a loader of the disc's.
QString runningProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

// The Windows program has Qt, its platform plugin and its picture plugins linked in, and loads
// no plugin from anywhere: there is nothing on the disc to point it at.
bool useDiscLibrariesOf(const QString&)
{
    return false;
}

void useDiscLibraries() {}

void restorePlatformChoice() {}

} // namespace tavimo::platform
