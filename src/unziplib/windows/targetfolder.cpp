// Writing below the target folder on Windows: see targetfolder.h.
//
// Each folder on the way is opened as a handle, never through a reparse point (a symbolic link or
// a junction), and held open without sharing deletion: while the run holds it, nobody can rename
// it or put a junction in its place, so the names below it lead where they were checked to lead.
// Names that Windows reads as something else than a plain name (devices, streams, a trailing dot
// or space dropped) are refused before anything is made.
#include "unziplib/targetfolder.h"

#include "unziplib/runsupport.h"
#include "unziplib/temporarynames.h"
#include "unziplib/windows/wide.h"

#include <windows.h>

#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace tavimo::unziplib {

namespace {

// The full long-path form of each folder handle the run holds, by its descriptor.
std::mutex g_pathsLock;
std::unordered_map<int, std::wstring> g_paths;

std::wstring pathOf(int fd)
{
    std::lock_guard lock(g_pathsLock);
    const auto found = g_paths.find(fd);
    return found == g_paths.end() ? std::wstring() : found->second;
}

int adopt(HANDLE handle, const std::wstring& path, int flags)
{
    const int fd = ::_open_osfhandle(intptr_t(handle), flags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
        return -1;
    }
    std::lock_guard lock(g_pathsLock);
    g_paths[fd] = path;
    return fd;
}

void release(int fd)
{
    {
        std::lock_guard lock(g_pathsLock);
        g_paths.erase(fd);
    }
    ::_close(fd);
}

std::wstring below(int dir, const std::string& leaf)
{
    return pathOf(dir) + L"\\" + widen(leaf);
}

// Opens a folder without following a reparse point; readers and writers may share it, but it
// cannot be deleted or renamed while it is held.
HANDLE openFolderHandle(const std::wstring& path)
{
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool isPlainFolder(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whether the folder handle, opened as path below parent, is that folder itself. Wine opens the
// host's symbolic links on its drives as the folder they lead to, reparse point or not, so the
// handle alone would pass for a plain folder: the name's attributes say what it is, and where the
// handle really leads tells, where the system can say (Wine cannot past 260 characters).
bool isWhereNamed(HANDLE handle, HANDLE parent, const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    const std::wstring reached = finalPathOf(handle);
    const std::wstring above = finalPathOf(parent);
    if (reached.empty() || above.empty())
        return true;
    // A drive's root ends in its separator already.
    const std::wstring folder = above.back() == L'\\' ? above : above + L"\\";
    const auto leadsTo = [&](const std::wstring& name) {
        const std::wstring expected = folder + name;
        return ::CompareStringOrdinal(reached.data(), int(reached.size()), expected.data(), int(expected.size()),
                                      TRUE) == CSTR_EQUAL;
    };
    if (leadsTo(path.substr(path.rfind(L'\\') + 1)))
        return true;
    // Named by its short name ("PROGRA~1"): the folder's entry has the long one.
    WIN32_FIND_DATAW item;
    const HANDLE find = ::FindFirstFileW(path.c_str(), &item);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(find);
    return leadsTo(item.cFileName);
}

bool isDeviceName(const std::string& name)
{
    // The device names hold with any extension too ("NUL.txt" is the device as well).
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
        return true;
    return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '0' &&
           base[3] <= '9';
}

// Why Windows would not take name as a plain name in a folder; empty when it would.
QString nameProblem(const std::string& name)
{
    for (const char c : name) {
        if (c == ':')
            return QStringLiteral("\":\" would name a stream of another file");
        if (c == '\\' || c == '/')
            return QStringLiteral("\"\\\" separates folders on Windows");
        if (static_cast<unsigned char>(c) < 32 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*')
            return QStringLiteral("Windows allows no \"%1\" in a name")
                .arg(c < 32 ? QStringLiteral("control character") : QString(QChar(c)));
    }
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        return QStringLiteral("Windows drops a dot or space at the end of a name");
    if (isDeviceName(name))
        return QStringLiteral("%1 is a device on Windows").arg(local(name));
    return {};
}

bool vet(const TargetFolder& target, const std::string& name, const std::string& relative, QString* why)
{
    const QString problem = nameProblem(name);
    if (problem.isEmpty())
        return true;
    *why = QStringLiteral("refused for safety: %1: %2").arg(local(target.full(relative)), problem);
    return false;
}

int errorNow()
{
    return windowsErrno(::GetLastError());
}

} // namespace

std::string temporaryName()
{
    // Keyed by the system's randomness once per process and mixed (splitmix64) with a counter, so
    // that no archive can know a name ahead; each is created exclusively all the same.
    static const uint64_t key = [] {
        uint64_t k = 0;
        if (!BCRYPT_SUCCESS(
                ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&k), sizeof k, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            k = uint64_t(::GetCurrentProcessId()) * 0x9E3779B97F4A7C15u ^ uint64_t(::GetTickCount64());
        return k;
    }();
    return temporaryNameWith(key, (unsigned long)::GetCurrentProcessId());
}

namespace {

// A hidden temporary of a process that is no longer running.
bool staleTemporary(const std::wstring& name)
{
    const std::string text = narrow(name);
    unsigned long pid = 0;
    char rest[64] = {};
    if (text.rfind(kTemporaryPrefix, 0) != 0 ||
        std::sscanf(text.c_str() + std::strlen(kTemporaryPrefix), "%lu-%63s", &pid, rest) != 2 ||
        text.size() < std::strlen(kTemporarySuffix) ||
        text.compare(text.size() - std::strlen(kTemporarySuffix), std::string::npos, kTemporarySuffix) != 0)
        return false;
    if (pid == ::GetCurrentProcessId())
        return false;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (process) {
        DWORD code = 0;
        const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
        ::CloseHandle(process);
        return !running;
    }
    // No such process; one that exists but may not be looked at is someone else's.
    return ::GetLastError() == ERROR_INVALID_PARAMETER;
}

} // namespace

void sweepStaleTemporaries(int folder)
{
    const std::wstring path = pathOf(folder);
    WIN32_FIND_DATAW item;
    const HANDLE find = ::FindFirstFileW((path + L"\\" + widen(kTemporaryPrefix) + L"*").c_str(), &item);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // Files and links only; a link is removed, never followed.
        if ((!(item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
             (item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) &&
            staleTemporary(item.cFileName))
            ::DeleteFileW((path + L"\\" + item.cFileName).c_str());
    } while (::FindNextFileW(find, &item));
    ::FindClose(find);
}

bool foldsLetterCase(const std::string& folder)
{
    const std::wstring path = longPath(folder);
    std::string made;
    const int error = makeTemporary(
        [&](const char* name) {
            const HANDLE file = ::CreateFileW((path + L"\\" + widen(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                errno = errorNow();
                return -1;
            }
            ::CloseHandle(file);
            return 0;
        },
        &made);
    if (error != 0)
        return false;
    // Made and gone again (deleted on close): a second one under the upper-case name tells.
    std::string upper = made;
    for (char& c : upper)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    const HANDLE lower =
        ::CreateFileW((path + L"\\" + widen(made)).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lower == INVALID_HANDLE_VALUE)
        return false;
    const bool folds = ::GetFileAttributesW((path + L"\\" + widen(upper)).c_str()) != INVALID_FILE_ATTRIBUTES;
    ::CloseHandle(lower);
    return folds;
}

TargetFolder::~TargetFolder()
{
    closeFolders();
    if (root_ >= 0)
        release(root_);
}

bool TargetFolder::open(const std::string& path, QString* why, bool sweep)
{
    path_ = path;
    sweep_ = sweep;
    const std::wstring wide = longPath(path);
    const HANDLE handle = openFolderHandle(wide);
    if (handle == INVALID_HANDLE_VALUE || !isPlainFolder(handle)) {
        const int error = handle == INVALID_HANDLE_VALUE ? errorNow() : ENOTDIR;
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        *why = QStringLiteral("cannot use the target folder %1: %2").arg(local(path), systemError(error));
        return false;
    }
    root_ = adopt(handle, wide, _O_RDONLY);
    nameless_ = false;
    if (root_ >= 0 && sweep_)
        sweepStaleTemporaries(root_);
    return root_ >= 0;
}

TargetFolder::Existing TargetFolder::existingAt(int dir, const std::string& leaf)
{
    // Windows' own comparison of names, which ignores case: "readme.txt" finds "README.TXT".
    const DWORD attributes = ::GetFileAttributesW(below(dir, leaf).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Existing::Nothing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Existing::Folder
                                                                                                   : Existing::Other;
}

QString TargetFolder::gone() const
{
    // The run's handle keeps the folder from being removed or renamed; only a folder that could
    // not be held at all is gone.
    const DWORD attributes = ::GetFileAttributesW(longPath(path_).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return QStringLiteral("the target folder %1 was %2 during the extraction")
        .arg(local(path_), QStringLiteral("removed"));
}

void TargetFolder::closeFolders()
{
    if (beforeClosing_ && !folders_.empty())
        beforeClosing_();
    for (const auto& [relative, fd] : folders_)
        release(fd);
    folders_.clear();
}

int TargetFolder::openComponent(int parent, const std::string& name, const std::string& relative, bool create,
                                QString* why, int* failedWith)
{
    *failedWith = EINVAL;
    if (!vet(*this, name, relative, why))
        return -1;
    const std::wstring path = below(parent, name);
    HANDLE handle = openFolderHandle(path);
    // A folder that was there before may hold what a killed run left; one made now holds nothing.
    const bool existed = handle != INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE && create && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        if (!::CreateDirectoryW(path.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            *failedWith = errorNow();
            *why = failure("cannot create the folder", relative, *failedWith);
            return -1;
        }
        handle = openFolderHandle(path);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        *failedWith = errorNow();
        if (*failedWith == ENOENT && !create)
            *why = QStringLiteral("%1 does not exist").arg(local(full(relative)));
        else
            *why = failure("cannot open the folder", relative, *failedWith);
        return -1;
    }
    if (!isPlainFolder(handle) || !isWhereNamed(handle, HANDLE(::_get_osfhandle(parent)), path)) {
        // A link, a junction or a file in the place of a folder: following it could lead anywhere.
        ::CloseHandle(handle);
        *failedWith = ENOTDIR;
        *why = QStringLiteral("refused for safety: %1 is a link or a file, not a folder").arg(local(full(relative)));
        return -1;
    }
    const int fd = adopt(handle, path, _O_RDONLY);
    if (fd >= 0 && existed && sweep_ && swept_.insert(relative).second)
        sweepStaleTemporaries(fd);
    return fd;
}

int TargetFolder::parentOf(const std::string& relative, bool create, QString* why)
{
    // Every name on the way, the last one too, before any folder is made for it.
    for (size_t start = 0; start <= relative.size();) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        if (!vet(*this, relative.substr(start, end - start), relative, why))
            return -1;
        start = end + 1;
    }
    const size_t slash = relative.rfind('/');
    return folder(slash == std::string::npos ? std::string() : relative.substr(0, slash), create, why, false);
}

bool TargetFolder::makeFolder(const std::string& relative, mode_t, const timespec* times, QString* why)
{
    const int parent = parentOf(relative, true, why);
    if (parent < 0)
        return false;
    const std::string leaf = leafOf(relative);
    if (!vet(*this, leaf, relative, why))
        return false;
    const std::wstring path = below(parent, leaf);
    // Windows folders have no permission bits to carry over; their times are set at the end.
    const bool made = ::CreateDirectoryW(path.c_str(), nullptr);
    if (!made && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        *why = failure("cannot create the folder", relative, errorNow());
        return false;
    }
    if (!made) {
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            *why = takenPlace(relative, attributes & FILE_ATTRIBUTE_REPARSE_POINT);
            return false;
        }
    }
    setTimesLater(relative, times);
    return true;
}

int TargetFolder::openFolder(const std::string& relative, QString* why)
{
    const int fd = folder(relative, false, why, false);
    if (fd < 0)
        return -1;
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), HANDLE(::_get_osfhandle(fd)), ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        return -1;
    return adopt(copy, pathOf(fd), _O_RDONLY);
}

namespace {

FILETIME fileTime(const timespec& t)
{
    // 100 ns steps since 1601.
    const uint64_t ticks = uint64_t(int64_t(t.tv_sec) + 11644473600LL) * 10000000u + uint64_t(t.tv_nsec) / 100u;
    FILETIME result;
    result.dwLowDateTime = DWORD(ticks);
    result.dwHighDateTime = DWORD(ticks >> 32);
    return result;
}

void setTimes(HANDLE handle, const timespec* times)
{
    const FILETIME accessed = fileTime(times[0]);
    const FILETIME modified = fileTime(times[1]);
    ::SetFileTime(handle, nullptr, &accessed, &modified);
}

} // namespace

void TargetFolder::applyFolderFixes()
{
    QString ignored;
    for (auto fix = folderFixes_.rbegin(); fix != folderFixes_.rend(); ++fix) {
        const int parent = parentOf(fix->relative, false, &ignored);
        if (parent < 0 || !fix->setTimes)
            continue;
        const HANDLE handle = ::CreateFileW(below(parent, leafOf(fix->relative)).c_str(), FILE_WRITE_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            setTimes(handle, fix->times);
            ::CloseHandle(handle);
        }
    }
    folderFixes_.clear();
    closeFolders();
}

bool PendingFile::create(TargetFolder& target, int dir, const std::string& relative, mode_t, QString* why)
{
    discard();
    target_ = &target;
    dir_ = dir;
    relative_ = relative;
    name_ = TargetFolder::leafOf(relative);
    if (!vet(target, name_, relative, why))
        return false;
    // Hidden, and shared with nobody until it has its name.
    const int error = makeTemporary(
        [&](const char* name) {
            const HANDLE file = ::CreateFileW(below(dir, name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                errno = errorNow();
                return -1;
            }
            fd_ = ::_open_osfhandle(intptr_t(file), _O_WRONLY | _O_BINARY);
            return 0;
        },
        &temporary_);
    if (error != 0 || fd_ < 0) {
        *why = target.failure("cannot create", relative, error ? error : EMFILE);
        temporary_.clear();
        return false;
    }
    return true;
}

bool PendingFile::write(const char* data, size_t size, int64_t offset, QString* why)
{
    const auto file = HANDLE(::_get_osfhandle(fd_));
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = DWORD(uint64_t(offset));
        at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
        DWORD put = 0;
        const DWORD want = size > 0x40000000u ? 0x40000000u : DWORD(size);
        if (!::WriteFile(file, data, want, &put, &at) || put == 0) {
            *why = target_->failure("cannot write", relative_, put == 0 && ::GetLastError() == 0 ? ENOSPC : errorNow());
            return false;
        }
        data += put;
        size -= put;
        offset += put;
    }
    return true;
}

PendingFile::Commit PendingFile::commit(bool replace, const timespec* times, QString* why)
{
    const auto file = HANDLE(::_get_osfhandle(fd_));
    if (times)
        setTimes(file, times);
    // Visible once it has its name.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    const int fd = fd_;
    fd_ = -1;
    if (::_close(fd) != 0) {
        const int error = errno;
        discard();
        *why = target_->failure("cannot write", relative_, error);
        return Commit::Failed;
    }
    // Renamed into place in one step; without replace, a name that is taken (in any case of its
    // letters) keeps what it has.
    const std::wstring from = below(dir_, temporary_);
    const std::wstring to = below(dir_, name_);
    if (!::MoveFileExW(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        const DWORD error = ::GetLastError();
        discard();
        if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
            return Commit::Existed;
        *why = target_->failure("cannot create", relative_, windowsErrno(error));
        return Commit::Failed;
    }
    temporary_.clear();
    return Commit::Written;
}

void PendingFile::discard()
{
    if (fd_ >= 0)
        ::_close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::DeleteFileW(below(dir_, temporary_).c_str());
    temporary_.clear();
}

// A symbolic link becomes a file that holds the link's text, as Info-ZIP writes links on Windows:
// making real links there needs a privilege users do not have, and a file leads nowhere. A hard
// link to a file of the archive becomes a second name of that file, as on Linux.
PendingFile::Commit makeLink(TargetFolder& target, const EntryMeta& meta, bool replace, QString* why)
{
    const std::string& relative = meta.relativePath;
    const int dir = target.parentOf(relative, true, why);
    if (dir < 0)
        return PendingFile::Commit::Failed;
    if (meta.type == EntryMeta::Type::Symlink) {
        PendingFile file;
        if (!file.create(target, dir, relative, 0644, why) ||
            !file.write(meta.linkTarget.data(), meta.linkTarget.size(), 0, why))
            return PendingFile::Commit::Failed;
        const timespec times[2] = {meta.accessed, meta.modified};
        return file.commit(replace, meta.hasTime ? times : nullptr, why);
    }
    const std::string leaf = TargetFolder::leafOf(relative);
    if (!vet(target, leaf, relative, why))
        return PendingFile::Commit::Failed;
    const size_t slash = meta.linkTarget.rfind('/');
    const int original =
        target.openFolder(slash == std::string::npos ? std::string() : meta.linkTarget.substr(0, slash), why);
    if (original < 0)
        return PendingFile::Commit::Failed;
    const std::wstring source = below(original, TargetFolder::leafOf(meta.linkTarget));
    release(original);
    const int place = target.parentOf(relative, true, why);
    if (place < 0)
        return PendingFile::Commit::Failed;
    std::string temporary;
    int error = makeTemporary(
        [&](const char* name) {
            if (::CreateHardLinkW(below(place, name).c_str(), source.c_str(), nullptr))
                return 0;
            errno = errorNow();
            return -1;
        },
        &temporary);
    PendingFile::Commit result = PendingFile::Commit::Written;
    if (error == 0 && !::MoveFileExW(below(place, temporary).c_str(), below(place, leaf).c_str(),
                                     replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        const DWORD failed = ::GetLastError();
        if (!replace && (failed == ERROR_ALREADY_EXISTS || failed == ERROR_FILE_EXISTS))
            result = PendingFile::Commit::Existed;
        else
            error = windowsErrno(failed);
    } else if (error == 0) {
        temporary.clear();
    }
    if (error != 0) {
        *why = target.failure("cannot create", relative, error);
        result = PendingFile::Commit::Failed;
    }
    if (!temporary.empty())
        ::DeleteFileW(below(place, temporary).c_str());
    return result;
}

} // namespace tavimo::unziplib
