// The count of existing files a run would replace: see survey.h.
#include "unziplib/survey.h"

#include "unziplib/directorymatch.h"
#include "unziplib/entryname.h"
#include "unziplib/entryplan.h"
#include "unziplib/localheaders.h"
#include "unziplib/runsupport.h"
#include "unziplib/targetfolder.h"
#include "unziplib/zipdirectory.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavimo::unziplib {

namespace {

struct ReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

// True when relative names something other than a folder; the folders on its way must be folders.
bool holdsNonFolder(TargetFolder& target, const std::string& relative)
{
    QString why;
    const int dir = target.parentOf(relative, false, &why);
    return dir >= 0 && TargetFolder::existingAt(dir, TargetFolder::leafOf(relative)) == TargetFolder::Existing::Other;
}

class Counter {
public:
    Counter(TargetFolder* target, const ExtractionSettings& settings) : target_(target), settings_(settings) {}

    // One entry, its names as stored. Decoded as the run decodes them, so that both speak of the
    // same files.
    // False once there are more entries than a run takes.
    bool consider(const char* name, EntryKind kind, const char* symlink, const char* hardlink)
    {
        if (++entries > kMaxEntries)
            return false;
        if (!target_ || !name || kind == EntryKind::Directory)
            return true;
        const EntryPlan plan =
            planEntry(decodeEntryName(name), kind, decodeEntryName(orEmpty(symlink)),
                      hardlink ? decodeEntryName(hardlink) : std::string(), settings_.restoreStructure);
        if (plan.refusal.isEmpty() && !plan.skip && !counted_.count(plan.relativePath) &&
            holdsNonFolder(*target_, plan.relativePath)) {
            counted_.insert(plan.relativePath);
            ++files;
        }
        return true;
    }

    int64_t entries = 0;
    int64_t files = 0;

private:
    TargetFolder* target_;
    const ExtractionSettings& settings_;
    std::unordered_set<std::string> counted_;
};

// By the central directory, with libarchive's seeking reader, which passes over the data without
// reading it. False when the archive cannot be read so.
bool countByDirectory(const std::string& archivePath, Counter& counter, const std::atomic<bool>& abort,
                      ExistingCount* count)
{
    std::unique_ptr<archive, ReadFree> reader(archive_read_new());
    archive_read_support_format_zip_seekable(reader.get());
    if (openArchiveFile(reader.get(), archivePath, 16 * 1024) != ARCHIVE_OK) {
        count->why = QStringLiteral("cannot open the archive %1: %2").arg(local(archivePath), describe(reader.get()));
        return false;
    }
    // Where libarchive converts names, the directory's own bytes, by the entry's place.
    const std::vector<std::string> stored =
        archiveGivesStoredNames() ? std::vector<std::string>() : directoryNames(archivePath);
    size_t index = 0;
    archive_entry* entry = nullptr;
    while (!abort.load()) {
        const int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF)
            return true;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            count->why = QStringLiteral("the archive is damaged: %1").arg(describe(reader.get()));
            return false;
        }
        const char* name = archive_entry_pathname(entry);
        if (!archiveGivesStoredNames())
            name = index < stored.size() ? stored[index].c_str() : nullptr;
        ++index;
        if (!counter.consider(name, kindOf(entry), archive_entry_symlink(entry), archive_entry_hardlink(entry))) {
            count->why = tooManyEntries();
            return false;
        }
        archive_read_data_skip(reader.get());
    }
    return true;
}

// Front to back by the local headers, as a run reads an archive whose directory is damaged; which
// tell no kinds but a folder's "/".
WalkEnd countByLocalHeaders(const std::string& archivePath, Counter& counter, const std::atomic<bool>& abort)
{
    std::string name;
    return walkLocalHeaders(archivePath, abort, [&](const LocalEntry& entry) {
        name.assign(entry.name);
        const bool folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
        return counter.consider(name.c_str(), folder ? EntryKind::Directory : EntryKind::File, nullptr, nullptr);
    });
}

} // namespace

ExistingCount countExisting(const ExtractionSettings& settings, const std::atomic<bool>& abort)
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
    const std::string canonical =
        settings.targetFolder.empty() ? std::string() : canonicalPath(matchExisting(settings.targetFolder));
    TargetFolder target;
    QString why;
    const bool opened = !canonical.empty() && target.open(canonical, &why);
    if (!opened) {
        // Nothing there yet, or nothing a run could write into; readable all the same?
        count.files = pathExists(archivePath) ? 0 : -1;
        if (count.files < 0)
            count.why = QStringLiteral("cannot open the archive %1").arg(local(archivePath));
        return count;
    }
    if (const std::optional<uint64_t> declared = declaredEntryCount(archivePath);
        declared && *declared > uint64_t(kMaxEntries)) {
        count.why = tooManyEntries();
        return count;
    }
    Counter byDirectory(&target, settings);
    // A directory of garbage may read as empty; the archive's first bytes tell whether it holds
    // entries all the same.
    const bool read = countByDirectory(archivePath, byDirectory, abort, &count);
    if (abort.load()) {
        count.aborted = true;
        return count;
    }
    if (read && (byDirectory.entries > 0 || !startsWithEntry(archivePath))) {
        count.files = byDirectory.files;
        return count;
    }
    if (byDirectory.entries > kMaxEntries)
        return count;
    Counter byHeaders(&target, settings);
    const WalkEnd walked = countByLocalHeaders(archivePath, byHeaders, abort);
    if (byHeaders.entries > kMaxEntries) {
        count.why = tooManyEntries();
        return count;
    }
    switch (walked) {
    case WalkEnd::Complete: count.files = byHeaders.files; break;
    case WalkEnd::Unknown:
        count.files = byHeaders.files;
        count.partial = true;
        break;
    case WalkEnd::Aborted: count.aborted = true; break;
    case WalkEnd::NotZip: count.files = -1; break;
    }
    return count;
}

} // namespace tavimo::unziplib
