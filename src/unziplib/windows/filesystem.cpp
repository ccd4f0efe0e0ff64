/*
 * Gives callers file calls with POSIX-like results on top of the Win32 API: UTF-8 paths, int
 * descriptors and errno values. Paths coming in pass through longPath, which widens and prefixes
 * them; canonicalPath and folderNames hand UTF-8 back through narrow. errnoOf turns Windows errors
 * into errno values, and windowsErrno offers the same table to code that works on raw handles. A
 * descriptor from openForReading owns its handle, which readAt and fileLength only borrow.
 */
#include "unziplib/filesystem.h"

#include "unziplib/windows/wide.h"

#include <windows.h>

#include <archive.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

namespace tavimo::unziplib {

std::wstring widen(const std::string& text)
{
    // The conversion call reports a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return {};
    // The first call only measures. Because the length is passed explicitly, no terminator is
    // counted and n is exactly the units to store.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// "C:/a/b" becomes "\\?\C:\a\b" and "//server/x" becomes "\\?\UNC\server\x"; a path already
// prefixed only has its slashes turned. The turning comes first because Windows does not treat "/"
// as a separator behind the prefix.
std::wstring longPath(const std::string& path)
{
    std::wstring wide = widen(path);
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    if (wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    if (wide.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + wide.substr(2);
    // Only a full path can take the prefix; a relative one is made full first.
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return wide;
    std::wstring full(n, L'\0');
    // The measuring call counted the terminator, this one does not, so the resize cuts it off.
    full.resize(::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
    return full.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

namespace {

// Callers act on some of these values: TargetFolder::failure, for one, checks on ENOENT whether
// the target itself has gone. Errors without a case become EIO.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_WRITE_PROTECT: return EROFS;
    default: return EIO;
    }
}

DWORD attributesOf(const std::string& path)
{
    return ::GetFileAttributesW(longPath(path).c_str());
}

} // namespace

int windowsErrno(DWORD error)
{
    return errnoOf(error);
}

int openForReading(const std::string& path)
{
    // Others may go on reading and even rename or delete it meanwhile, as on Linux.
    const HANDLE file =
        ::CreateFileW(longPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = errnoOf(::GetLastError());
        return -1;
    }
    // Not inheritable (CreateFileW's default): programs started later do not get it.
    const int fd = ::_open_osfhandle(intptr_t(file), _O_RDONLY | _O_BINARY);
    // On success the descriptor owns the handle and closing it closes both; on failure the handle
    // is still ours to close.
    if (fd < 0)
        ::CloseHandle(file);
    return fd;
}

int closeFile(int fd)
{
    return ::_close(fd);
}

int64_t readAt(int fd, void* to, size_t size, int64_t offset)
{
    const auto file = HANDLE(::_get_osfhandle(fd));
    OVERLAPPED at{};
    // The 64-bit offset travels in two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = DWORD(uint64_t(offset));
    at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
    DWORD got = 0;
    // At most 1 GiB per call, since ReadFile takes a 32-bit count. A larger request comes back
    // short, so the caller must go on from offset plus the result.
    const DWORD want = size > 0x40000000u ? 0x40000000u : DWORD(size);
    if (!::ReadFile(file, to, want, &got, &at)) {
        const DWORD error = ::GetLastError();
        // With an explicit offset, reading at or past the end is reported as an error; callers get
        // 0, as from pread.
        if (error == ERROR_HANDLE_EOF)
            return 0;
        errno = errnoOf(error);
        return -1;
    }
    return int64_t(got);
}

int64_t fileLength(int fd)
{
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(HANDLE(::_get_osfhandle(fd)), &size) ? int64_t(size.QuadPart) : -1;
}

// The narrow form would take the path in the ANSI code page.
int openArchiveFile(archive* reader, const std::string& path, size_t blockSize)
{
    return archive_read_open_filename_w(reader, longPath(path).c_str(), blockSize);
}

bool archiveGivesStoredNames()
{
    return false;
}

bool pathExists(const std::string& path)
{
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

// True for any reparse point, junctions included. The attributes are those of the link itself, so
// a link whose target is missing still counts as existing.
bool isLink(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A link or junction to a folder carries the directory attribute too, so callers that must tell
// them apart need isLink as well.
bool isFolder(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring finalPathOf(void* handle)
{
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
    // A result that does not fit is the size needed, so one retry follows. If the path has grown
    // again by then, the check below returns an empty string.
    if (n >= final.size()) {
        final.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
    }
    if (n == 0 || n >= final.size())
        return {};
    final.resize(n);
    return final;
}

// Opening without FILE_FLAG_OPEN_REPARSE_POINT follows links, so the handle's final path has them
// resolved. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Returns an empty
// string with errno set on failure.
std::string canonicalPath(const std::string& path)
{
    const HANDLE folder =
        ::CreateFileW(longPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        errno = errnoOf(::GetLastError());
        return {};
    }
    std::wstring final = finalPathOf(folder);
    ::CloseHandle(folder);
    if (final.empty()) {
        errno = ENOENT;
        return {};
    }
    // Back to the form the user knows: "\\?\C:\x" is "C:\x", "\\?\UNC\server\x" is "\\server\x".
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.rfind(L"\\\\?\\", 0) == 0)
        final = final.substr(4);
    for (wchar_t& c : final)
        if (c == L'\\')
            c = L'/';
    return narrow(final);
}

// Returns 0 or the error itself, not -1 with errno. A folder already there gives EEXIST, a missing
// parent ENOENT.
int makeFolder(const std::string& path)
{
    // Drive roots ("C:") are there or not; they cannot be made.
    if (path.size() == 2 && path[1] == ':')
        return isFolder(path + "/") ? 0 : ENOENT;
    return ::CreateDirectoryW(longPath(path).c_str(), nullptr) ? 0 : errnoOf(::GetLastError());
}

// A folder that cannot be listed gives an empty list. "." and ".." are kept where Windows reports
// them.
std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW item;
    const HANDLE find = ::FindFirstFileW((longPath(folder) + L"\\*").c_str(), &item);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(narrow(item.cFileName));
    while (::FindNextFileW(find, &item));
    ::FindClose(find);
    return names;
}

// On failure *bytes is left as it was.
bool freeBytes(const std::string& folder, int64_t* bytes)
{
    ULARGE_INTEGER available{};
    // Free to this user: quotas counted, as statvfs's f_bavail counts the blocks kept for root.
    if (!::GetDiskFreeSpaceExW(longPath(folder).c_str(), &available, nullptr, nullptr))
        return false;
    *bytes = int64_t(available.QuadPart);
    return true;
}

size_t longestPath()
{
    // What the long form ("\\?\UNC\" and 32,767 UTF-16 units) reaches; a unit is at least a byte.
    return 32767 - 8;
}

size_t longestName(const std::string& folder)
{
    // In UTF-16 units (255 on NTFS, FAT and exFAT); a unit takes up to three bytes of UTF-8.
    DWORD longest = 255;
    if (!folder.empty()) {
        std::wstring root = longPath(folder);
        root.resize(std::min<size_t>(root.size(), 7)); // "\\?\C:\"
        // Only a drive path has ":" at index 5; "\\?\UNC\server" has "N" there and keeps 255,
        // giving 765 bytes.
        if (root.size() == 7 && root[5] == L':')
            ::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, &longest, nullptr, nullptr, 0);
    }
    return size_t(longest) * 3;
}

} // namespace tavimo::unziplib
