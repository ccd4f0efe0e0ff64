#include "startup/services.h"

#include "music/backgroundmusic.h"
#include "platform/paths.h"
#include "unpack/unzipapi.h"

namespace tavimo {

Services Services::real()
{
    Services services;
    services.midas = &music::realMidas();
    services.unzip = &unpack::realUnzip();
    services.programFolder = platform::programFolder();
    services.currentFolder = platform::currentFolder();
    return services;
}

} // namespace tavimo
