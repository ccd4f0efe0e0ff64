#include "platform/disclibs.h"

namespace tavimo::platform {

// The Windows program has Qt, its platform plugin and its picture plugins linked in, and loads
// no plugin from anywhere: there is nothing on the disc to point it at.
bool useDiscLibrariesOf(const QString&)
{
    return false;
}

void useDiscLibraries() {}

void restorePlatformChoice() {}

} // namespace tavimo::platform
