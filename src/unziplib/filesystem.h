// The system calls of the extraction layer outside its target folder (targetfolder.h): reading
// the archive, looking at paths, the free space, the run's character set. One implementation per
// system, in posix/ and windows/; paths are UTF-8 text on every system, turned into the system's own
// form only at its calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct archive;

namespace tavimo::unziplib {

// A file opened for reading only, not passed on to programs started later; -1 with errno set.
int openForReading(const std::string& path);
int closeFile(int fd);
// Up to size bytes at offset without moving the file's position: the count, 0 at the end, -1
// with errno set.
int64_t readAt(int fd, void* to, size_t size, int64_t offset);
// The file's length in bytes, or -1.
int64_t fileLength(int fd);

// Opens reader on the archive at path, read blockSize bytes at a time: libarchive's result.
int openArchiveFile(archive* reader, const std::string& path, size_t blockSize);
// Whether libarchive hands entry names over as they are stored. Where it does not (it converts
// them to the ANSI code page on Windows, losing what that lacks), the layer reads the stored bytes
// itself, so that names decode by the same rules everywhere.
bool archiveGivesStoredNames();

// Whether something (a link too, not followed) is at path.
bool pathExists(const std::string& path);
// Whether path is a link (on Windows any reparse point: symbolic links and junctions).
bool isLink(const std::string& path);
// Whether path is a folder, links followed.
bool isFolder(const std::string& path);
// The absolute path with every link resolved, or "" with errno set.
std::string canonicalPath(const std::string& path);
// Makes the folder path (its parent must exist): 0, or the error.
int makeFolder(const std::string& path);
// The names in folder, "." for the current one; empty when it cannot be read.
std::vector<std::string> folderNames(const std::string& folder);
// The bytes an ordinary user may still write on the file system that holds folder; false when the
// system cannot say.
bool freeBytes(const std::string& folder, int64_t* bytes);
// The longest full path, in bytes, the layer writes to.
size_t longestPath();
// The longest name, in bytes, the file system that holds folder takes; "" asks for the system's
// usual one.
size_t longestName(const std::string& folder);

} // namespace tavimo::unziplib
