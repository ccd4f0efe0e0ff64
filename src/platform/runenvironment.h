// What the menu sets in its own environment for its run, and the environment the programs it
// starts get instead.
#pragma once

#include <QProcessEnvironment>

namespace tavimo::platform {

// Sets, where the user has not, what the menu's run needs of its environment:
// - The local time zone, read once for the whole run. While TZ is unset, the C library looks at
//   /etc/localtime again for every conversion of a local time into seconds, and libarchive
//   converts each ZIP header's DOS time that way: four looks an entry over a run's two passes, a
//   fifth of the time of an archive of many small files. TZ=":/etc/localtime" names the default
//   zone, as the C library and Qt both read it, and makes the zone be read once.
// - No session bus of the menu's own. Where the environment names no session bus and the user's
//   runtime folder has none, the D-Bus library would start one for the accessibility bridge
//   (dbus-launch through the X server), which no screen reader listens on and which stays behind
//   when the menu ends; and the first window waits for that start, which has been seen never to
//   return. Telling the library there is no bus makes the bridge give up at once.
// A variable the user set is left as it is. Call first in main, before any thread exists: the
// environment is changed.
void prepareRunEnvironment();

// The environment for the programs the menu starts: its own, less what prepareRunEnvironment
// added, so they get what the menu got.
QProcessEnvironment programEnvironment();

} // namespace tavimo::platform
