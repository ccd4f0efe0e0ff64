// How an entry's stored name becomes text before it is split into folders.
#pragma once

#include <string>
#include <string_view>

namespace tavimo::unziplib {

// The stored bytes of a name (or of a link's text) as UTF-8. A name that is UTF-8 already (the
// archive flags it so, or carries a Unicode name that libarchive has put in its place, or a tool
// wrote UTF-8 without saying so) stays as it is. Any other name is in a DOS code page: Shift-JIS
// (code page 932) when it reads as such and some 0x5C byte in it is the second byte of a
// two-byte character (which CP437 would take for a backslash), CP437 otherwise, as ZIP defines.
// So a "\" left in the result is always a backslash the name meant.
std::string decodeEntryName(std::string_view stored);

} // namespace tavimo::unziplib
