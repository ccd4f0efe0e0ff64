// The program's character type; see charactertype.h.
#include "unziplib/charactertype.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <initializer_list>

namespace tavimo::unziplib {

namespace {

bool isUtf8()
{
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

} // namespace

bool useUtf8CharacterType()
{
    // A successful setlocale() is not enough: the user's locale may name another character set, so
    // the codeset is checked too.
    if (std::setlocale(LC_CTYPE, "") && isUtf8())
        return true;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, name) && isUtf8())
            return true;
    }
    // The last locale that setlocale() accepted stays in force here.
    return false;
}

} // namespace tavimo::unziplib
