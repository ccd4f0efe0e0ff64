// Conversions from the DOS code pages ZIP names are stored in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavimo::unziplib {

// The whole text, stored in the DOS code page codePage (437, 932), as UTF-8; nothing when a byte
// does not belong to it or the system has no converter for it.
std::optional<std::string> codePageToUtf8(int codePage, std::string_view text);

} // namespace tavimo::unziplib
