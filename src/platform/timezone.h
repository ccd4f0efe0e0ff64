// The local time zone, read once for the whole run.
#pragma once

#include <QProcessEnvironment>

namespace tavimo::platform {

// While TZ is unset, the C library looks at /etc/localtime again for every conversion of a local
// time into seconds, and libarchive converts each ZIP header's DOS time that way: four looks an
// entry over a run's two passes, a fifth of the time of an archive of many small files. Naming
// the default zone in TZ (":/etc/localtime", which the C library and Qt both read as the default)
// makes the zone be read once. A TZ the user set is left as it is. Call first in main, before any
// thread exists: the environment is changed.
void readTimeZoneOncePerRun();

// The environment for the programs the menu starts: its own, less what readTimeZoneOncePerRun
// added, so they get what the menu got.
QProcessEnvironment programEnvironment();

} // namespace tavimo::platform
