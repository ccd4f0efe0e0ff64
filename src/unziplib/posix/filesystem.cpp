/*
 * Wraps POSIX calls, mostly one per function, and keeps no state between them. Failures come back
 * as return values, and errno is the system's own where the caller needs the reason. A descriptor
 * from openForReading() belongs to the caller, who reads through it by offset and ends it with
 * closeFile().
 */
#include "unziplib/filesystem.h"

#include <archive.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tavimo::unziplib {

int openForReading(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int closeFile(int fd)
{
    return ::close(fd);
}

int64_t readAt(int fd, void* to, size_t size, int64_t offset)
{
    ssize_t n;
    // Only an interrupted call is repeated. A short count is returned as it is, so a caller that
    // needs all size bytes must loop.
    do
        n = ::pread(fd, to, size, off_t(offset));
    while (n < 0 && errno == EINTR);
    return n;
}

int64_t fileLength(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

int openArchiveFile(archive* reader, const std::string& path, size_t blockSize)
{
    return archive_read_open_filename(reader, path.c_str(), blockSize);
}

bool archiveGivesStoredNames()
{
    return true;
}

bool pathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool isLink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string canonicalPath(const std::string& path)
{
    // Given a null buffer, realpath() allocates the result, which has to be freed here.
    char* canonical = ::realpath(path.c_str(), nullptr);
    if (!canonical)
        return {};
    std::string result(canonical);
    std::free(canonical);
    return result;
}

int makeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        // Names come in the system's order, unsorted, with "." and ".." among them.
        while (const dirent* item = ::readdir(dir))
            names.emplace_back(item->d_name);
        ::closedir(dir);
    }
    return names;
}

bool freeBytes(const std::string& folder, int64_t* bytes)
{
    // f_bavail leaves out blocks reserved for privileged users and counts in units of f_frsize:
    // 1000 blocks of 4096 bytes give 4096000.
    struct statvfs fs;
    if (::statvfs(folder.c_str(), &fs) != 0)
        return false;
    *bytes = int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
    return true;
}

size_t longestPath()
{
    // Longer paths would make the disk writer change the process's current folder to reach them.
    return PATH_MAX - 1;
}

size_t longestName(const std::string& folder)
{
    // pathconf() gives -1 on an error and also for "no limit"; both fall back to NAME_MAX.
    const long longest = folder.empty() ? -1 : ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? size_t(longest) : size_t(NAME_MAX);
}

} // namespace tavimo::unziplib
