#include "platform/timezone.h"

namespace tavimo::platform {

// Windows' C runtime reads the zone from the system, not from a file per conversion.
void readTimeZoneOncePerRun() {}

QProcessEnvironment programEnvironment()
{
    return QProcessEnvironment::systemEnvironment();
}

} // namespace tavimo::platform
