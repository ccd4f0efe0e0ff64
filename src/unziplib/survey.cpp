// The count of existing files a run would replace: see survey.h.
#include "unziplib/survey.h"

#include "unziplib/entryplan.h"
#include "unziplib/runsupport.h"

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_set>

namespace tavimo::unziplib {

namespace {

struct ReadFree
{
    void operator()(archive* a) const { archive_read_free(a); }
};

struct Fd
{
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

EntryKind kindOf(archive_entry* entry)
{
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG: return EntryKind::File;
    case AE_IFDIR: return EntryKind::Directory;
    case AE_IFLNK: return EntryKind::Symlink;
    default: return EntryKind::Other;
    }
}

const char* orEmpty(const char* text) { return text ? text : ""; }

// Looks the relative paths up under one folder, walking their folders without following links and
// keeping the last entry's folder open: archives list a folder's files together.
class Lookup
{
public:
    explicit Lookup(int root) : root_(root) {}

    // True when relative names something that is not a folder.
    bool holdsNonFolder(const std::string& relative)
    {
        const size_t slash = relative.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : relative.substr(0, slash);
        const std::string leaf = slash == std::string::npos ? relative : relative.substr(slash + 1);
        if (folder != folder_ || dir_.fd < 0) {
            folder_ = folder;
            dir_ = Fd(openFolder(folder));
        }
        struct stat st;
        return dir_.fd >= 0 && ::fstatat(dir_.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
    }

private:
    int openFolder(const std::string& folder) const
    {
        int fd = ::dup(root_);
        size_t start = 0;
        while (fd >= 0 && start < folder.size()) {
            size_t end = folder.find('/', start);
            if (end == std::string::npos)
                end = folder.size();
            const std::string name = folder.substr(start, end - start);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(fd);
            fd = next;
            start = end + 1;
        }
        return fd;
    }

    int root_;
    std::string folder_;
    Fd dir_;
};

}  // namespace

ExistingCount countExisting(const ExtractionSettings& settings)
{
    ExistingCount count;
    std::unique_ptr<archive, ReadFree> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    const std::string archivePath = matchExisting(settings.archivePath);
    if (settings.archivePath.empty() || archive_read_open_filename(reader.get(), archivePath.c_str(), 16 * 1024) != ARCHIVE_OK) {
        count.why = QStringLiteral("cannot open the archive %1: %2").arg(local(archivePath), describe(reader.get()));
        return count;
    }
    count.files = 0;
    const std::string folder = matchExisting(settings.targetFolder);
    Fd root(settings.targetFolder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0)
        return count;  // nothing there yet, or nothing the run could write into
    Lookup lookup(root.fd);
    std::unordered_set<std::string> counted;
    archive_entry* entry = nullptr;
    while (true) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            count.files = -1;
            count.why = QStringLiteral("the archive is damaged: %1").arg(describe(reader.get()));
            return count;
        }
        const char* name = archive_entry_pathname(entry);
        const EntryKind kind = kindOf(entry);
        if (name && kind != EntryKind::Directory) {
            const EntryPlan plan = planEntry(name, kind, orEmpty(archive_entry_symlink(entry)),
                                             orEmpty(archive_entry_hardlink(entry)), settings.restoreStructure);
            if (plan.refusal.isEmpty() && !plan.skip && !counted.count(plan.relativePath)
                && lookup.holdsNonFolder(plan.relativePath)) {
                counted.insert(plan.relativePath);
                ++count.files;
            }
        }
        // Headers only: the central directory's order, no data inflated.
        archive_read_data_skip(reader.get());
    }
    return count;
}

}  // namespace tavimo::unziplib
