#include "skin/formdirectory.h"

#include <QtGlobal>

namespace tavimo {

void FormDirectory::wrongClass(FormId id, const char* wanted, const char* actual)
{
    qFatal("Window %d is a %s, not the %s its caller asked for", static_cast<int>(id), actual, wanted);
}

} // namespace tavimo
