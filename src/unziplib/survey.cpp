// The count of existing files a run would replace: see survey.h.
#include "unziplib/survey.h"

#include "unziplib/entryplan.h"
#include "unziplib/runsupport.h"
#include "unziplib/targetfolder.h"

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

namespace tavimo::unziplib {

namespace {

struct ReadFree
{
    void operator()(archive* a) const { archive_read_free(a); }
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

// True when relative names something other than a folder; the folders on its way must be folders.
bool holdsNonFolder(TargetFolder& target, const std::string& relative)
{
    QString why;
    const int dir = target.parentOf(relative, false, &why);
    struct stat st;
    return dir >= 0 && ::fstatat(dir, TargetFolder::leafOf(relative).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
           && !S_ISDIR(st.st_mode);
}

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
    // The folder as a run resolves it, and looked into as a run writes into it: from its
    // descriptor, never through a link.
    char* canonical = settings.targetFolder.empty() ? nullptr : ::realpath(matchExisting(settings.targetFolder).c_str(), nullptr);
    if (!canonical)
        return count;  // nothing there yet, or nothing the run could write into
    TargetFolder target;
    QString why;
    const bool opened = target.open(canonical, &why);
    std::free(canonical);
    if (!opened)
        return count;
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
                && holdsNonFolder(target, plan.relativePath)) {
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
