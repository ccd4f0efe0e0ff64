// What the program gets from outside: the two libraries and the two folders it starts from.
// Tests hand in stand-ins; the program uses the real ones (Services::real, made by start-up).
#pragma once

#include <QString>

namespace tavimo::music {
class MidasApi;
}
namespace tavimo::unpack {
class UnzipApi;
}

namespace tavimo {

struct Services {
    music::MidasApi* midas = nullptr;
    unpack::UnzipApi* unzip = nullptr;
    // The folder of the running program file, as the system reports it (for a copy that the
    // disc's autorun.sh runs from a temporary folder, the medium's root: platform::discFolder).
    QString programFolder;
    // The current folder of the process: the bitmaps, the catalogue and the music are found
    // relative to it, while the skin and the packages are found under the base folder.
    QString currentFolder;

    // The real libraries and the process's own folders; defined in startup/services.cpp, the
    // one place that knows them.
    static Services real();
};

} // namespace tavimo
