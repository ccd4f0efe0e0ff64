// The extraction run over libarchive: resolve the paths, survey the headers, then write the entries.
#include "unziplib/extraction.h"

#include "unziplib/entryplan.h"
#include "unziplib/statusrecord.h"

#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tavimo::unziplib {

namespace {

// The header pass seeks from one local header to the next; small reads keep it from pulling the
// whole archive through memory. The data pass reads front to back in large blocks.
constexpr size_t kSurveyBlockSize = 16 * 1024;
constexpr size_t kDataBlockSize = 1024 * 1024;

// Ownership is given to the disk writer's checks (links above an entry are refused, "..", no
// owners, no set-id bits); names and link targets are vetted before (entryplan.h).
constexpr int kDiskFlags =
    ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT;

struct ReadFree
{
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteFree
{
    void operator()(archive* a) const { archive_write_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ReadFree>;
using DiskWriter = std::unique_ptr<archive, WriteFree>;

QString local(const std::string& text) { return QString::fromLocal8Bit(text.data(), qsizetype(text.size())); }

QString systemError(int error) { return qt_error_string(error); }

// libarchive's message plus the system's reason, which its messages often leave out.
QString describe(archive* a)
{
    const char* message = archive_error_string(a);
    QString text = message ? QString::fromLocal8Bit(message).trimmed() : QStringLiteral("unknown error");
    // libarchive reports format and usage errors as EILSEQ and EINVAL, whose system texts
    // ("Invalid or incomplete multibyte or wide character") would mislead.
    const int error = archive_errno(a);
    if (error > 0 && error != EILSEQ && error != EINVAL) {
        const QString why = systemError(error);
        if (!text.contains(why))
            text += QStringLiteral(" (") + why + QLatin1Char(')');
    }
    return text;
}

bool pathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The path as written when it exists; otherwise "\" counts as a separator too, and each component
// that does not exist as written is replaced by a case-insensitive match in its folder, as far as
// such matches go. The rest is kept as written.
std::string matchExisting(const std::string& path)
{
    if (path.empty() || pathExists(path))
        return path;
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);

    const bool absolute = path[0] == '/' || path[0] == '\\';
    std::string current = absolute ? "/" : "";
    bool matching = true;
    for (const std::string& name : parts) {
        std::string next = current.empty() || current.back() == '/' ? current + name : current + '/' + name;
        if (matching && !pathExists(next)) {
            matching = false;
            const QString wanted = local(name);
            if (DIR* dir = ::opendir(current.empty() ? "." : current.c_str())) {
                while (const dirent* item = ::readdir(dir)) {
                    if (QString::compare(QString::fromLocal8Bit(item->d_name), wanted, Qt::CaseInsensitive) == 0) {
                        next = (current.empty() || current.back() == '/' ? current : current + '/') + item->d_name;
                        matching = true;
                        break;
                    }
                }
                ::closedir(dir);
            }
        }
        current = next;
    }
    return current;
}

// Creates the folder and its missing parents.
bool makeFolders(const std::string& path, int* error)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string prefix = path.substr(0, i);
        if (!pathExists(prefix) && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            *error = errno;
            return false;
        }
    }
    return true;
}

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

// Bytes of file data the entry brings, as declared; -1 when the archive does not say.
int64_t declaredSize(archive_entry* entry)
{
    if (kindOf(entry) != EntryKind::File || archive_entry_hardlink(entry))
        return 0;
    return archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
}

class Run
{
public:
    Run(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested, const RecordSink& sink)
        : settings_(settings), abort_(abortRequested), sink_(sink)
    {
        status_.archivePath = local(settings.archivePath);
    }

    UnzipOutcome execute()
    {
        if (!resolvePaths() || !survey() || !checkFreeSpace() || !extract())
            return outcome_;
        finish(UnzipOutcome::Result::Finished, {});
        return outcome_;
    }

private:
    // Ends the run: the outcome, and the last record, which always reaches the status object.
    bool finish(UnzipOutcome::Result result, const QString& reason)
    {
        ended_ = true;
        outcome_.result = result;
        outcome_.entry = result == UnzipOutcome::Result::Finished ? QString() : status_.entryName;
        outcome_.reason = reason;
        status_.reason = reason;
        status_.state = result == UnzipOutcome::Result::Finished ? RecordState::Finished
                        : result == UnzipOutcome::Result::Aborted ? RecordState::Aborted
                                                                  : RecordState::Failed;
        sink_(formatRecord(status_), true);
        return false;
    }
    bool fail(const QString& reason) { return finish(UnzipOutcome::Result::Failed, reason); }
    bool aborted() { return finish(UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled")); }

    bool resolvePaths()
    {
        if (settings_.archivePath.empty())
            return fail(QStringLiteral("no archive was named"));
        if (settings_.targetFolder.empty())
            return fail(QStringLiteral("no target folder was named"));
        archivePath_ = matchExisting(settings_.archivePath);

        const std::string folder = matchExisting(settings_.targetFolder);
        int error = 0;
        if (!makeFolders(folder, &error))
            return fail(QStringLiteral("cannot create the target folder %1: %2").arg(local(folder), systemError(error)));
        // Canonical: the disk writer refuses to write through any link on an entry's path, and the
        // folder the user picked may well be reached through one.
        char* canonical = ::realpath(folder.c_str(), nullptr);
        if (!canonical)
            return fail(QStringLiteral("cannot use the target folder %1: %2").arg(local(folder), systemError(errno)));
        root_ = canonical;
        std::free(canonical);
        struct stat st;
        if (::stat(root_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return fail(QStringLiteral("the target %1 is not a folder").arg(local(root_)));
        return true;
    }

    ArchiveReader openArchive(size_t blockSize)
    {
        ArchiveReader reader(archive_read_new());
        archive_read_support_format_zip(reader.get());
        if (archive_read_open_filename(reader.get(), archivePath_.c_str(), blockSize) != ARCHIVE_OK) {
            fail(QStringLiteral("cannot open the archive %1: %2").arg(local(archivePath_), describe(reader.get())));
            return {};
        }
        return reader;
    }

    // Reads the next header; false at the end or on failure (then the run has ended).
    bool nextHeader(archive* reader, archive_entry** entry)
    {
        const int r = archive_read_next_header(reader, entry);
        if (r == ARCHIVE_EOF)
            return false;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            // The entry of a broken header may have no name; report the one it follows.
            if (const char* name = archive_entry_pathname(*entry))
                status_.entryName = QString::fromLocal8Bit(name);
            fail(QStringLiteral("the archive is damaged: %1").arg(describe(reader)));
            return false;
        }
        return true;
    }

    // The checks both passes make; links_ holds the links of the archive met so far.
    std::optional<EntryPlan> vet(archive_entry* entry)
    {
        const char* name = archive_entry_pathname(entry);
        status_.entryName = name ? QString::fromLocal8Bit(name) : QString::fromUtf8(orEmpty(archive_entry_pathname_utf8(entry)));
        if (!name) {
            fail(QStringLiteral("the entry's name cannot be written in this system's encoding"));
            return std::nullopt;
        }
        if (archive_entry_is_encrypted(entry)) {
            fail(QStringLiteral("the entry is encrypted"));
            return std::nullopt;
        }
        const EntryKind kind = kindOf(entry);
        EntryPlan plan = planEntry(name, kind, orEmpty(archive_entry_symlink(entry)),
                                   orEmpty(archive_entry_hardlink(entry)), settings_.restoreStructure);
        if (!plan.refusal.isEmpty()) {
            fail(QStringLiteral("refused for safety: %1").arg(plan.refusal));
            return std::nullopt;
        }
        if (plan.skip)
            return plan;
        // Longer paths make the disk writer change the process's current folder to reach them.
        if (root_.size() + 1 + plan.relativePath.size() >= PATH_MAX
            || root_.size() + 1 + plan.hardlinkTarget.size() >= PATH_MAX) {
            fail(QStringLiteral("the entry's path is too long"));
            return std::nullopt;
        }
        for (size_t slash = plan.relativePath.find('/'); slash != std::string::npos;
             slash = plan.relativePath.find('/', slash + 1)) {
            const std::string above = plan.relativePath.substr(0, slash);
            if (links_.count(above)) {
                fail(QStringLiteral("refused for safety: the entry would be written through the link \"%1\"").arg(local(above)));
                return std::nullopt;
            }
        }
        if (kind == EntryKind::Symlink)
            links_.insert(plan.relativePath);
        else
            links_.erase(plan.relativePath);
        return plan;
    }

    bool survey()
    {
        ArchiveReader reader = openArchive(kSurveyBlockSize);
        if (!reader)
            return false;
        links_.clear();
        archive_entry* entry = nullptr;
        while (true) {
            if (abort_.load())
                return aborted();
            if (!nextHeader(reader.get(), &entry))
                return !ended_;
            ++status_.entryCount;
            if (!vet(entry))
                return false;
            const int64_t size = declaredSize(entry);
            if (size > 0)
                status_.totalBytes += size;
            if (archive_read_data_skip(reader.get()) < ARCHIVE_WARN)
                return fail(QStringLiteral("the archive is damaged: %1").arg(describe(reader.get())));
        }
    }

    bool checkFreeSpace()
    {
        struct statvfs fs;
        if (status_.totalBytes <= 0 || ::statvfs(root_.c_str(), &fs) != 0)
            return true;
        const auto available = static_cast<long double>(fs.f_bavail) * static_cast<long double>(fs.f_frsize);
        if (static_cast<long double>(status_.totalBytes) <= available)
            return true;
        status_.entryName.clear();
        return fail(QStringLiteral("the archive needs %1 bytes but %2 has only %3 bytes free")
                        .arg(status_.totalBytes)
                        .arg(local(root_))
                        .arg(static_cast<qulonglong>(available)));
    }

    void report(RecordState state, bool keep)
    {
        status_.state = state;
        sink_(formatRecord(status_), keep);
    }

    enum class DataResult { Complete, TooLong, Corrupt, WriteFailed, Aborted };

    // Copies the entry's data block by block, cut at the declared size.
    DataResult copyData(archive* reader, archive* disk, int64_t declared, int64_t* written, QString* why)
    {
        while (true) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(reader, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
                *why = describe(reader);
                return DataResult::Corrupt;
            }
            bool tooLong = false;
            if (declared >= 0 && offset + int64_t(size) > declared) {
                size = offset < declared ? size_t(declared - offset) : 0;
                tooLong = true;
            }
            if (size > 0) {
                const la_ssize_t w = archive_write_data_block(disk, block, size, offset);
                if (w == ARCHIVE_WARN) {
                    tooLong = true;
                } else if (w < ARCHIVE_OK) {
                    *why = describe(disk);
                    return DataResult::WriteFailed;
                }
                *written = std::max<int64_t>(*written, offset + int64_t(size));
                status_.entryDone = *written;
                status_.doneBytes += int64_t(size);
                report(RecordState::Extracting, false);
            }
            if (tooLong)
                return DataResult::TooLong;
            // The reader warns on the last block when the checksum or the sizes do not match.
            if (r == ARCHIVE_WARN) {
                *why = describe(reader);
                return DataResult::Corrupt;
            }
            if (abort_.load())
                return DataResult::Aborted;
        }
        if (declared >= 0 && *written < declared) {
            *why = QStringLiteral("its data ends after %1 of %2 bytes").arg(*written).arg(declared);
            return DataResult::Corrupt;
        }
        return DataResult::Complete;
    }

    bool extract()
    {
        ArchiveReader reader = openArchive(kDataBlockSize);
        if (!reader)
            return false;
        DiskWriter disk(archive_write_disk_new());
        archive_write_disk_set_options(disk.get(), kDiskFlags);
        links_.clear();
        status_.entryIndex = 0;
        archive_entry* entry = nullptr;
        while (true) {
            if (abort_.load())
                return aborted();
            if (!nextHeader(reader.get(), &entry))
                break;
            ++status_.entryIndex;
            status_.entryDone = 0;
            status_.entrySize = 0;
            const std::optional<EntryPlan> plan = vet(entry);
            if (!plan)
                return false;
            const int64_t declared = declaredSize(entry);
            status_.entrySize = std::max<int64_t>(declared, 0);
            if (plan->skip) {
                report(RecordState::EntryDone, true);
                continue;
            }
            const std::string path = root_ + '/' + plan->relativePath;
            if (!settings_.replaceExisting && kindOf(entry) != EntryKind::Directory && pathExists(path)) {
                status_.entryDone = status_.entrySize;
                status_.doneBytes += status_.entrySize;
                report(RecordState::EntrySkipped, true);
                continue;
            }
            archive_entry_set_pathname(entry, path.c_str());
            if (!plan->hardlinkTarget.empty())
                archive_entry_set_hardlink(entry, (root_ + '/' + plan->hardlinkTarget).c_str());
            if (!writeEntry(reader.get(), disk.get(), entry, path, declared))
                return false;
        }
        if (ended_)
            return false;
        if (archive_write_close(disk.get()) < ARCHIVE_WARN)
            return fail(QStringLiteral("cannot complete the extraction: %1").arg(describe(disk.get())));
        return true;
    }

    bool writeEntry(archive* reader, archive* disk, archive_entry* entry, const std::string& path, int64_t declared)
    {
        if (archive_write_header(disk, entry) < ARCHIVE_WARN)
            return fail(QStringLiteral("cannot create %1: %2").arg(local(path), describe(disk)));
        DataResult result = DataResult::Complete;
        int64_t written = 0;
        QString why;
        // Data is read even when none is declared: more than declared must not pass unnoticed.
        if (kindOf(entry) == EntryKind::File && !archive_entry_hardlink(entry)) {
            if (declared != 0)
                report(RecordState::Extracting, false);
            result = copyData(reader, disk, declared, &written, &why);
        }
        // Closes the file; for a short file it also pads it to the declared size, undone below.
        const int finished = archive_write_finish_entry(disk);
        switch (result) {
        case DataResult::Complete:
            if (finished < ARCHIVE_WARN)
                return fail(QStringLiteral("cannot complete %1: %2").arg(local(path), describe(disk)));
            status_.entryDone = status_.entrySize;
            report(RecordState::EntryDone, true);
            return true;
        case DataResult::TooLong:
            return fail(QStringLiteral("the entry's data is longer than the %1 bytes the archive declares; "
                                       "the file was cut there")
                            .arg(declared));
        case DataResult::Corrupt:
            ::unlink(path.c_str());
            return fail(QStringLiteral("the entry is damaged (%1); its incomplete file was removed").arg(why));
        case DataResult::WriteFailed:
            ::unlink(path.c_str());
            return fail(QStringLiteral("cannot write %1: %2; its incomplete file was removed").arg(local(path), why));
        case DataResult::Aborted:
            // Keep what was really written rather than a file of the full size with a zero tail.
            if (::truncate(path.c_str(), written) != 0)
                return fail(QStringLiteral("cannot cut the cancelled file %1: %2").arg(local(path), systemError(errno)));
            return aborted();
        }
        return false;
    }

    const ExtractionSettings& settings_;
    const std::atomic<bool>& abort_;
    const RecordSink& sink_;
    std::string archivePath_;
    std::string root_;
    StatusRecord status_;
    std::unordered_set<std::string> links_;
    bool ended_ = false;
    UnzipOutcome outcome_;
};

}  // namespace

UnzipOutcome runExtraction(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested,
                           const RecordSink& sink)
{
    return Run(settings, abortRequested, sink).execute();
}

}  // namespace tavimo::unziplib
