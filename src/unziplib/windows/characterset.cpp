// The run's character set on Windows.
#include "unziplib/codepages.h"
#include "unziplib/runsupport.h"

#include <windows.h>

namespace tavimo::unziplib {

std::optional<std::string> codePageToUtf8(int codePage, std::string_view text)
{
    if (text.empty())
        return std::string();
    const int length = int(text.size());
    const int wide = ::MultiByteToWideChar(UINT(codePage), MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wide <= 0)
        return std::nullopt;
    std::wstring units(size_t(wide), L'\0');
    ::MultiByteToWideChar(UINT(codePage), MB_ERR_INVALID_CHARS, text.data(), length, units.data(), wide);
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

// The C runtime Windows ships with mingw has no UTF-8 locale to switch a thread to, so libarchive's
// names are in the ANSI code page; the layer reads the stored names itself (filesystem.h).
Utf8Thread::Utf8Thread() = default;

Utf8Thread::~Utf8Thread() = default;

} // namespace tavimo::unziplib
