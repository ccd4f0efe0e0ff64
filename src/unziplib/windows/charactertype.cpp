// The program's character type on Windows; see charactertype.h.
#include "unziplib/charactertype.h"

#include <clocale>

namespace tavimo::unziplib {

// The runtime's locales are code pages, none of them UTF-8: the user's own is the best there is.
bool useUtf8CharacterType()
{
    std::setlocale(LC_CTYPE, "");
    return false;
}

} // namespace tavimo::unziplib
