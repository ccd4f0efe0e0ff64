#include "platform/runenvironment.h"

namespace tavimo::platform {

// Windows' C runtime reads the zone from the system, not from a file per conversion, and Qt has
// no D-Bus there.
void prepareRunEnvironment() {}

QProcessEnvironment programEnvironment()
{
    return QProcessEnvironment::systemEnvironment();
}

} // namespace tavimo::platform
