// The target folder of an extraction run as the writing side sees it: one open descriptor, and
// everything below it reached from there, one component at a time, never through a link. This
// keeps the safety of the names vetted before (entryplan.h) even against links already on disk,
// checks each folder once rather than once per entry, and notices a target that is taken away
// during the run instead of making it again.
#pragma once

#include <QString>

#include <sys/types.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavimo::unziplib {

// What an entry becomes on disk, with its "/"-separated path inside the target.
struct EntryMeta {
    enum class Type { File, Directory, Symlink, Hardlink };
    Type type = Type::File;
    std::string relativePath;
    std::string linkTarget; // a symbolic link's text, or the relative path of a hard link's original
    mode_t permissions = 0644;
    bool hasTime = false;
    timespec modified{};
    timespec accessed{};
};

class TargetFolder {
public:
    TargetFolder() = default;
    ~TargetFolder();
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    // path: canonical, so that no link sits above it. On failure why says so. With sweep, each
    // folder that was there before is cleared, when first met, of the hidden temporaries of runs
    // whose process has gone (sweepStaleTemporaries).
    bool open(const std::string& path, QString* why, bool sweep = false);
    const std::string& path() const { return path_; }
    // The absolute path of a relative one, for messages.
    std::string full(const std::string& relative) const;

    // The folder that holds relative's last component (made with its parents when create is set),
    // as a descriptor that stays valid until the next call; -1 with why set when it cannot be had.
    int parentOf(const std::string& relative, bool create, QString* why);
    static std::string leafOf(const std::string& relative);
    // What is at leaf in the folder dir (from parentOf), a link not followed.
    enum class Existing { Nothing, Folder, Other };
    static Existing existingAt(int dir, const std::string& leaf);
    // A folder entry: the folder with its parents. An existing folder is fine and keeps its
    // permissions. A new one is writable for the run; its own permissions (less the umask) and
    // times (when given) are set once nothing more is written into it (applyFolderFixes).
    bool makeFolder(const std::string& relative, mode_t permissions, const timespec* times, QString* why);
    // A descriptor of the folder relative names, "" for the target itself (the caller closes it), or -1.
    int openFolder(const std::string& relative, QString* why);

    // Empty while the folder is still where it was opened; else why it no longer is.
    QString gone() const;
    // why for a failed call on relative: the target's disappearance when that is the cause, else
    // "<what> <full path>: <the system's text for error>".
    QString failure(const char* what, const std::string& relative, int error) const;

    void applyFolderFixes();

    // Whether files may be made nameless first (O_TMPFILE, named through /proc).
    bool namelessFiles() const { return nameless_.load(std::memory_order_relaxed); }
    void noNamelessFiles() { nameless_.store(false, std::memory_order_relaxed); }

    // Called before the folders' descriptors are closed, while files may still be being written
    // into them on other threads (filewriters.h): it waits for those.
    void setBeforeClosing(std::function<void()> wait) { beforeClosing_ = std::move(wait); }

private:
    int openComponent(int parent, const std::string& name, const std::string& relative, bool create, QString* why,
                      int* failedWith);
    int folder(const std::string& relative, bool create, QString* why, bool retried);
    void closeFolders();
    // For makeFolder: the times of an existing folder, set at the end; why for something other
    // than a folder (a link, else a file) in a folder's place.
    void setTimesLater(const std::string& relative, const timespec* times);
    QString takenPlace(const std::string& relative, bool link) const;

    std::string path_;
    int root_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::atomic<bool> nameless_{false};
    std::function<void()> beforeClosing_;
    mode_t umask_ = 022;
    // Folders met lately, by relative path: each is looked up once while it is in use, however the
    // archive orders its entries.
    static constexpr size_t kFolderCache = 256;
    std::unordered_map<std::string, int> folders_;
    bool sweep_ = false;
    std::unordered_set<std::string> swept_; // folders cleared of stale temporaries in this run
    struct FolderFix {
        std::string relative;
        bool setMode = false;
        mode_t mode = 0;
        bool setTimes = false;
        timespec times[2];
    };
    std::vector<FolderFix> folderFixes_;
};

// A file being written: its content has no name (or only a hidden temporary one) until commit, so
// a run that fails, is cancelled or is killed never leaves part of it under the entry's name, and
// an old file of that name stays whole until the new one is complete. Files of one target may be
// written on several threads at once (filewriters.h); the target's other calls belong to one.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { discard(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // dir: the folder's descriptor, valid until commit or discard; name: the entry's name in it.
    bool create(TargetFolder& target, int dir, const std::string& relative, mode_t permissions, QString* why);
    bool write(const char* data, size_t size, int64_t offset, QString* why);

    enum class Commit { Written, Existed, Failed };
    // Gives the content its name. With replace an existing file (or link) of that name is replaced
    // in one step; without it the existing one is kept and Existed returned.
    Commit commit(bool replace, const timespec* times, QString* why);
    void discard();
    bool isOpen() const { return fd_ >= 0; }

private:
    TargetFolder* target_ = nullptr;
    int fd_ = -1;
    int dir_ = -1;
    std::string relative_;
    std::string name_;
    std::string temporary_; // the hidden name where the system has no nameless files
};

// Makes a symbolic or hard link under its name: in one step over an existing one with replace,
// else Existed when the name is taken.
PendingFile::Commit makeLink(TargetFolder& target, const EntryMeta& meta, bool replace, QString* why);

// Whether the file system of the folder takes names that differ only in letter case for one name:
// tried with a hidden file made and removed at once. False where nothing can be made there.
bool foldsLetterCase(const std::string& folder);

// Removes the hidden temporaries (temporaryName()) that a run killed part-way left in the folder,
// those of processes no longer running; files and links only, never followed.
void sweepStaleTemporaries(int folder);

// A hidden name for content that is not complete yet: ".tavimo-<process id>-<16 hex digits>.part",
// the digits unpredictable. The run's own leftovers are removed by the run.
inline constexpr const char* kTemporaryPrefix = ".tavimo-";
inline constexpr const char* kTemporarySuffix = ".part";
std::string temporaryName();

// Calls make with fresh temporary names until one is created (make returns 0; made is then that
// name) or fails for another reason than the name being taken. Returns 0 or the error.
int makeTemporary(const std::function<int(const char* name)>& make, std::string* made);

} // namespace tavimo::unziplib
