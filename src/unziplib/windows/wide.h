// The layer's UTF-8 path text and Windows' UTF-16, and the long-path form of a path.
#pragma once

#include <string>

namespace tavimo::unziplib {

std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);
// path ("C:/x/y" or "C:\x\y") as "\\?\C:\x\y": no 260-character limit, no reinterpretation of
// the names in it ("CON", trailing dots) by the system.
std::wstring longPath(const std::string& path);
// The full path ("\\?\C:\x\y") of what the open handle (a HANDLE) leads to, every link on the way
// resolved; "" when the system cannot say.
std::wstring finalPathOf(void* handle);
// The errno value that says what a Windows error code says, for the layer's messages.
int windowsErrno(unsigned long error);

} // namespace tavimo::unziplib
