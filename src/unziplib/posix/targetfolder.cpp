// Writing below the target folder's descriptor: see targetfolder.h.
#include "unziplib/targetfolder.h"

#include "unziplib/runsupport.h"
#include "unziplib/temporarynames.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

namespace tavimo::unziplib {

namespace {

// Folders are held as paths, not opened for reading: a folder that may be entered but not listed
// is still a place to write into.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The process's file creation mask, read without changing it (umask() can only set it, which other
// threads would notice); the usual 022 where the system does not say.
mode_t currentUmask()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;
    if (status) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        }
        std::fclose(status);
    }
    return mode_t(mask);
}

} // namespace

std::string temporaryName()
{
    // Keyed by the system's randomness once per process and mixed (splitmix64) with a counter, so
    // that no archive can know a name ahead; each is created exclusively all the same, and taken
    // afresh when it is there.
    static const uint64_t key = [] {
        uint64_t k = 0;
        if (::getrandom(&k, sizeof k, 0) != ssize_t(sizeof k))
            k = uint64_t(::getpid()) * 0x9E3779B97F4A7C15u ^ uint64_t(std::time(nullptr));
        return k;
    }();
    return temporaryNameWith(key, (unsigned long)::getpid());
}

namespace {

// Whether name is a hidden temporary of a run (temporaryName()) whose process is gone.
bool staleTemporary(const char* name)
{
    const size_t prefix = std::strlen(kTemporaryPrefix), suffix = std::strlen(kTemporarySuffix);
    const size_t length = std::strlen(name);
    if (length <= prefix + suffix || std::strncmp(name, kTemporaryPrefix, prefix) != 0 ||
        std::strcmp(name + length - suffix, kTemporarySuffix) != 0)
        return false;
    char* end = nullptr;
    const long pid = std::strtol(name + prefix, &end, 10);
    if (end == name + prefix || *end != '-' || pid <= 0 || pid == long(::getpid()))
        return false;
    for (const char* c = end + 1; c < name + length - suffix; ++c) {
        if (!std::isxdigit(uint8_t(*c)))
            return false;
    }
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

void sweepStaleTemporaries(int folder)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_name[0] != '.' || !staleTemporary(item->d_name))
            continue;
        struct stat st;
        if (::fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlinkat(fd, item->d_name, 0);
    }
    ::closedir(dir);
}

bool foldsLetterCase(const std::string& folder)
{
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    std::string made;
    const int error = makeTemporary(
        [dir](const char* name) {
            const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            return fd < 0 ? -1 : ::close(fd);
        },
        &made);
    bool folds = false;
    if (error == 0) {
        std::string upper = made;
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        struct stat st;
        folds = ::fstatat(dir, upper.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        ::unlinkat(dir, made.c_str(), 0);
    }
    ::close(dir);
    return folds;
}

TargetFolder::~TargetFolder()
{
    closeFolders();
    if (root_ >= 0)
        ::close(root_);
}

bool TargetFolder::open(const std::string& path, QString* why, bool sweep)
{
    sweep_ = sweep;
    path_ = path;
    root_ = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (root_ < 0 || ::fstat(root_, &st) != 0) {
        *why = QStringLiteral("cannot use the target folder %1: %2").arg(local(path), systemError(errno));
        return false;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    umask_ = currentUmask();
    if (sweep_)
        sweepStaleTemporaries(root_);
    // A nameless file is given its name through its /proc link; without /proc it could not be.
    nameless_ = ::access("/proc/self/fd", X_OK) == 0;
    return true;
}

TargetFolder::Existing TargetFolder::existingAt(int dir, const std::string& leaf)
{
    struct stat st;
    if (::fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Existing::Nothing;
    return S_ISDIR(st.st_mode) ? Existing::Folder : Existing::Other;
}

QString TargetFolder::gone() const
{
    struct stat st;
    const bool removed = ::fstat(root_, &st) != 0 || st.st_nlink == 0;
    if (!removed && ::stat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        return {};
    return QStringLiteral("the target folder %1 was %2 during the extraction")
        .arg(local(path_), removed ? QStringLiteral("removed") : QStringLiteral("moved or replaced"));
}

void TargetFolder::closeFolders()
{
    if (beforeClosing_ && !folders_.empty())
        beforeClosing_();
    for (const auto& [relative, fd] : folders_)
        ::close(fd);
    folders_.clear();
}

int TargetFolder::openComponent(int parent, const std::string& name, const std::string& relative, bool create,
                                QString* why, int* failedWith)
{
    int fd = ::openat(parent, name.c_str(), kFolderFlags);
    // A folder that was there before may hold what a killed run left; one made now holds nothing.
    if (fd >= 0 && sweep_ && swept_.insert(relative).second)
        sweepStaleTemporaries(fd);
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
            *failedWith = errno;
            *why = failure("cannot create the folder", relative, errno);
            return -1;
        }
        fd = ::openat(parent, name.c_str(), kFolderFlags);
    }
    if (fd < 0) {
        const int error = errno;
        *failedWith = error;
        if (error == ELOOP || error == ENOTDIR) {
            // A link (or a file) in the place of a folder: following it could lead anywhere.
            *why =
                QStringLiteral("refused for safety: %1 is a link or a file, not a folder").arg(local(full(relative)));
        } else if (error == ENOENT && !create) {
            *why = QStringLiteral("%1 does not exist").arg(local(full(relative)));
        } else {
            *why = failure("cannot open the folder", relative, error);
        }
    }
    return fd;
}

int TargetFolder::parentOf(const std::string& relative, bool create, QString* why)
{
    const size_t slash = relative.rfind('/');
    return folder(slash == std::string::npos ? std::string() : relative.substr(0, slash), create, why, false);
}

bool TargetFolder::makeFolder(const std::string& relative, mode_t permissions, const timespec* times, QString* why)
{
    const int parent = parentOf(relative, true, why);
    if (parent < 0)
        return false;
    const std::string leaf = leafOf(relative);
    const mode_t mode = permissions & 0777;
    if (::mkdirat(parent, leaf.c_str(), mode | 0700) == 0) {
        FolderFix fix;
        fix.relative = relative;
        // A folder the archive makes read-only must still take its files first.
        fix.setMode = (mode & 0700) != 0700;
        fix.mode = mode & ~umask_;
        if (times) {
            fix.setTimes = true;
            fix.times[0] = times[0];
            fix.times[1] = times[1];
        }
        if (fix.setMode || fix.setTimes)
            folderFixes_.push_back(std::move(fix));
        return true;
    }
    const int error = errno;
    struct stat st;
    if (error == EEXIST && ::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) {
            setTimesLater(relative, times);
            return true;
        }
        *why = takenPlace(relative, S_ISLNK(st.st_mode));
        return false;
    }
    *why = failure("cannot create the folder", relative, error);
    return false;
}

int TargetFolder::openFolder(const std::string& relative, QString* why)
{
    const int fd = folder(relative, false, why, false);
    return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void TargetFolder::applyFolderFixes()
{
    QString ignored;
    // The deepest first: a folder made read-only could otherwise keep its own subfolders' fixes out.
    for (auto fix = folderFixes_.rbegin(); fix != folderFixes_.rend(); ++fix) {
        const int parent = parentOf(fix->relative, false, &ignored);
        if (parent < 0)
            continue;
        const std::string leaf = leafOf(fix->relative);
        if (fix->setTimes)
            ::utimensat(parent, leaf.c_str(), fix->times, AT_SYMLINK_NOFOLLOW);
        if (fix->setMode) {
            // Opened without following a link, so that the mode goes to the folder that was made.
            const int fd = ::openat(parent, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                ::fchmod(fd, fix->mode);
                ::close(fd);
            }
        }
    }
    folderFixes_.clear();
    closeFolders();
}

namespace {

// Gives the nameless file fd the name in dir: by its descriptor where the system lets its owner
// do so (Linux 6.10 on), which spares the look-up of its /proc link, else through that link.
int nameNameless(int fd, int dir, const char* name)
{
    static std::atomic<bool> byDescriptor{true};
    const bool tried = byDescriptor.load(std::memory_order_relaxed);
    if (tried) {
        if (::linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0)
            return 0;
        // Older systems refuse it without a privilege, as ENOENT.
        if (errno != ENOENT && errno != EPERM)
            return -1;
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const int r = ::linkat(AT_FDCWD, self, dir, name, AT_SYMLINK_FOLLOW);
    if (r == 0 && tried)
        byDescriptor.store(false, std::memory_order_relaxed);
    return r;
}

} // namespace

bool PendingFile::create(TargetFolder& target, int dir, const std::string& relative, mode_t permissions, QString* why)
{
    discard();
    target_ = &target;
    dir_ = dir;
    relative_ = relative;
    name_ = TargetFolder::leafOf(relative);
    const mode_t mode = permissions & 0777;
    if (target.namelessFiles()) {
        fd_ = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0)
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            *why = target.failure("cannot create", relative, errno);
            return false;
        }
        // This file system has no nameless files (FAT, network shares): hidden names from now on.
        target.noNamelessFiles();
    }
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        temporary_ = temporaryName();
        fd_ = ::openat(dir, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0 || errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        *why = target.failure("cannot create", relative, errno);
        temporary_.clear();
        return false;
    }
    return true;
}

bool PendingFile::write(const char* data, size_t size, int64_t offset, QString* why)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = target_->failure("cannot write", relative_, n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

PendingFile::Commit PendingFile::commit(bool replace, const timespec* times, QString* why)
{
    if (times)
        ::futimens(fd_, times);
    auto failed = [&](const char* what, int error) {
        *why = target_->failure(what, relative_, error);
        discard();
        return Commit::Failed;
    };
    if (temporary_.empty()) {
        if (nameNameless(fd_, dir_, name_.c_str()) != 0) {
            if (errno != EEXIST)
                return failed("cannot create", errno);
            if (!replace) {
                discard();
                return Commit::Existed;
            }
            // The name is taken: give the content a hidden name first, then put it in the old one's place.
            const int error =
                makeTemporary([&](const char* name) { return nameNameless(fd_, dir_, name); }, &temporary_);
            if (error != 0)
                return failed("cannot create", error);
        }
    }
    if (!temporary_.empty()) {
        int r = 0;
        if (replace) {
            r = ::renameat(dir_, temporary_.c_str(), dir_, name_.c_str());
        } else {
            r = ::renameat2(dir_, temporary_.c_str(), dir_, name_.c_str(), RENAME_NOREPLACE);
            if (r != 0 && errno == EINVAL) {
                // No atomic form on this file system: the same test in two steps.
                struct stat st;
                if (::fstatat(dir_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                    errno = EEXIST;
                else
                    r = ::renameat(dir_, temporary_.c_str(), dir_, name_.c_str());
            }
            if (r != 0 && errno == EEXIST) {
                discard();
                return Commit::Existed;
            }
        }
        if (r != 0)
            return failed("cannot create", errno);
        temporary_.clear();
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        // The data did not reach the disk after all: the file is not what the archive holds.
        const int error = errno;
        ::unlinkat(dir_, name_.c_str(), 0);
        *why = target_->failure("cannot write", relative_, error);
        return Commit::Failed;
    }
    return Commit::Written;
}

void PendingFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlinkat(dir_, temporary_.c_str(), 0);
    temporary_.clear();
}

PendingFile::Commit makeLink(TargetFolder& target, const EntryMeta& meta, bool replace, QString* why)
{
    const std::string& relative = meta.relativePath;
    const int dir = target.parentOf(relative, true, why);
    if (dir < 0)
        return PendingFile::Commit::Failed;
    const std::string leaf = TargetFolder::leafOf(relative);
    int original = -1;
    std::string originalLeaf;
    if (meta.type == EntryMeta::Type::Hardlink) {
        originalLeaf = TargetFolder::leafOf(meta.linkTarget);
        const size_t slash = meta.linkTarget.rfind('/');
        original =
            target.openFolder(slash == std::string::npos ? std::string() : meta.linkTarget.substr(0, slash), why);
        if (original < 0)
            return PendingFile::Commit::Failed;
    }
    // The hard link's lookups may have moved the chain: the entry's own folder again.
    const int place = meta.type == EntryMeta::Type::Hardlink ? target.parentOf(relative, true, why) : dir;
    auto make = [&](const char* name) {
        return meta.type == EntryMeta::Type::Symlink ? ::symlinkat(meta.linkTarget.c_str(), place, name)
                                                     : ::linkat(original, originalLeaf.c_str(), place, name, 0);
    };
    PendingFile::Commit result = PendingFile::Commit::Written;
    if (place < 0) {
        result = PendingFile::Commit::Failed;
    } else if (make(leaf.c_str()) != 0) {
        if (errno != EEXIST) {
            *why = target.failure("cannot create", relative, errno);
            result = PendingFile::Commit::Failed;
        } else if (!replace) {
            result = PendingFile::Commit::Existed;
        } else {
            std::string temporary;
            int error = makeTemporary([&](const char* name) { return make(name); }, &temporary);
            if (error == 0 && ::renameat(place, temporary.c_str(), place, leaf.c_str()) != 0)
                error = errno;
            if (error != 0) {
                *why = target.failure("cannot create", relative, error);
                result = PendingFile::Commit::Failed;
            }
            // Renaming a hard link onto its own original leaves both names; the hidden one goes. Only
            // a name made here: any other belongs to someone else (an entry of the archive, say).
            if (!temporary.empty())
                ::unlinkat(place, temporary.c_str(), 0);
        }
    }
    if (result == PendingFile::Commit::Written && meta.hasTime) {
        const timespec times[2] = {meta.accessed, meta.modified};
        if (meta.type == EntryMeta::Type::Symlink)
            ::utimensat(place, leaf.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    if (original >= 0)
        ::close(original);
    return result;
}

} // namespace tavimo::unziplib
