// The archive libraries of the extraction layer: the Windows program has them linked in.
#include "unpack/unzipapi.h"

namespace tavimo::unpack {

bool loadArchiveLibraries(QString&)
{
    return true;
}

} // namespace tavimo::unpack
