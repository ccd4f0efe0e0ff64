// The count of existing files a run would replace: see survey.h.
#include "unziplib/survey.h"

#include "unziplib/entryname.h"
#include "unziplib/entryplan.h"
#include "unziplib/runsupport.h"
#include "unziplib/targetfolder.h"

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

namespace tavimo::unziplib {

namespace {

struct ReadFree
{
    void operator()(archive* a) const { archive_read_free(a); }
};

// True when relative names something other than a folder; the folders on its way must be folders.
bool holdsNonFolder(TargetFolder& target, const std::string& relative)
{
    QString why;
    const int dir = target.parentOf(relative, false, &why);
    struct stat st;
    return dir >= 0 && ::fstatat(dir, TargetFolder::leafOf(relative).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
           && !S_ISDIR(st.st_mode);
}

// One reading of the headers: by the central directory, or front to back by the local headers as
// a run reads an archive whose directory is damaged. False when the archive cannot be read so.
bool countWith(const std::string& archivePath, bool streaming, TargetFolder* target, const ExtractionSettings& settings,
               ExistingCount* count, int64_t* entries)
{
    std::unique_ptr<archive, ReadFree> reader(archive_read_new());
    if (streaming)
        archive_read_support_format_zip_streamable(reader.get());
    else
        archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 16 * 1024) != ARCHIVE_OK) {
        count->why = QStringLiteral("cannot open the archive %1: %2").arg(local(archivePath), describe(reader.get()));
        return false;
    }
    count->files = 0;
    if (!target)
        return true;  // nothing there yet, or nothing the run could write into
    std::unordered_set<std::string> counted;
    archive_entry* entry = nullptr;
    while (true) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            // Read by its local headers, an archive without a directory ends after its last entry.
            if (streaming && !archive_error_string(reader.get()))
                break;
            count->files = -1;
            count->why = QStringLiteral("the archive is damaged: %1").arg(describe(reader.get()));
            return false;
        }
        ++*entries;
        const char* name = archive_entry_pathname(entry);
        const EntryKind kind = kindOf(entry);
        if (name && kind != EntryKind::Directory) {
            // Decoded as the run decodes them, so that both speak of the same files.
            const char* hardlink = archive_entry_hardlink(entry);
            const EntryPlan plan = planEntry(decodeEntryName(name), kind, decodeEntryName(orEmpty(archive_entry_symlink(entry))),
                                             hardlink ? decodeEntryName(hardlink) : std::string(), settings.restoreStructure);
            if (plan.refusal.isEmpty() && !plan.skip && !counted.count(plan.relativePath)
                && holdsNonFolder(*target, plan.relativePath)) {
                counted.insert(plan.relativePath);
                ++count->files;
            }
        }
        // Headers only: no data inflated where the directory is read.
        archive_read_data_skip(reader.get());
    }
    return true;
}

}  // namespace

ExistingCount countExisting(const ExtractionSettings& settings)
{
    ExistingCount count;
    const Utf8Thread utf8;
    if (settings.archivePath.empty()) {
        count.why = QStringLiteral("no archive was named");
        return count;
    }
    const std::string archivePath = matchExisting(settings.archivePath);
    // The folder as a run resolves it, and looked into as a run writes into it: from its
    // descriptor, never through a link.
    char* canonical = settings.targetFolder.empty() ? nullptr : ::realpath(matchExisting(settings.targetFolder).c_str(), nullptr);
    TargetFolder target;
    QString why;
    const bool opened = canonical && target.open(canonical, &why);
    std::free(canonical);
    int64_t entries = 0;
    // A directory of garbage may read as empty; the archive's first bytes tell whether it holds
    // entries all the same.
    if (countWith(archivePath, false, opened ? &target : nullptr, settings, &count, &entries)
        && (entries > 0 || !opened || !startsWithEntry(archivePath)))
        return count;
    ExistingCount streamed;
    if (countWith(archivePath, true, opened ? &target : nullptr, settings, &streamed, &entries))
        return streamed;
    return count;
}

}  // namespace tavimo::unziplib
