#include "skin/services.h"

#include "music/backgroundmusic.h"
#include "platform/paths.h"
#include "unpack/unzipapi.h"

namespace tavimo {

Services Services::real()
{
    Services services;
    services.midas = &music::realMidas();
    services.unzip = &unpack::realUnzip();
    services.currentFolder = platform::currentFolder();
    services.programFolder = platform::discFolder(platform::programFolder(), services.currentFolder);
    return services;
}

} // namespace tavimo
