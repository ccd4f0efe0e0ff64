#include "skin/skinreader.h"

namespace tavimo::skin {

void ApplySkinLine(Forms&, const QString&)
{
}

} // namespace tavimo::skin
