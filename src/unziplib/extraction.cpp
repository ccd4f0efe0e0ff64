// The reading side of an extraction run: resolve the paths, survey the headers, then feed every
// entry to the writing side (entrywriter.h).
#include "unziplib/extraction.h"

#include "unziplib/entryplan.h"
#include "unziplib/entrywriter.h"
#include "unziplib/runsupport.h"
#include "unziplib/statusrecord.h"
#include "unziplib/targetfolder.h"

#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tavimo::unziplib {

namespace {

// The header pass seeks from one local header to the next; small reads keep it from pulling the
// whole archive through memory. The data pass reads front to back in large blocks, small enough
// that a slow drive still lets an abort through quickly.
constexpr size_t kSurveyBlockSize = 16 * 1024;
constexpr size_t kDataBlockSize = 256 * 1024;
// Entries up to this size are handed to the writer as one message.
constexpr size_t kWholeEntrySize = 64 * 1024;

struct ReadFree
{
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ReadFree>;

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

// What the entry becomes on disk: its kind, place, link, permissions (without set-id bits: the
// files come from a medium, not from this system's administrator) and times.
EntryMeta metaOf(archive_entry* entry, const EntryPlan& plan)
{
    EntryMeta meta;
    meta.relativePath = plan.relativePath;
    if (!plan.hardlinkTarget.empty()) {
        meta.type = EntryMeta::Type::Hardlink;
        meta.linkTarget = plan.hardlinkTarget;
    } else if (kindOf(entry) == EntryKind::Directory) {
        meta.type = EntryMeta::Type::Directory;
    } else if (kindOf(entry) == EntryKind::Symlink) {
        meta.type = EntryMeta::Type::Symlink;
        meta.linkTarget = orEmpty(archive_entry_symlink(entry));
    }
    meta.permissions = archive_entry_perm(entry) & 0777;
    if (archive_entry_mtime_is_set(entry)) {
        meta.hasTime = true;
        meta.modified = {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)};
        meta.accessed = archive_entry_atime_is_set(entry)
                            ? timespec{archive_entry_atime(entry), archive_entry_atime_nsec(entry)}
                            : meta.modified;
    }
    return meta;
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
        if (settings_.verifyOnly) {
            if (resolveArchive() && survey())
                verify();
            return *outcome_;
        }
        if (resolvePaths() && survey() && checkFreeSpace())
            extract();
        return *outcome_;
    }

private:
    // Ends the run before anything is written.
    bool fail(const QString& reason)
    {
        outcome_ = endRun(status_, sink_, UnzipOutcome::Result::Failed, reason);
        return false;
    }

    bool resolveArchive()
    {
        if (settings_.archivePath.empty())
            return fail(QStringLiteral("no archive was named"));
        archivePath_ = matchExisting(settings_.archivePath);
        // Nothing is written in a check, so no folder can be the target of a link.
        root_ = "/";
        return true;
    }

    bool resolvePaths()
    {
        if (!resolveArchive())
            return false;
        if (settings_.targetFolder.empty())
            return fail(QStringLiteral("no target folder was named"));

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

    enum class Header { Read, End, Damaged };

    // On Damaged, why says what is wrong and status_ names the entry, or the one before it.
    Header nextHeader(archive* reader, archive_entry** entry, QString* why)
    {
        const int r = archive_read_next_header(reader, entry);
        if (r == ARCHIVE_EOF)
            return Header::End;
        if (r == ARCHIVE_OK || r == ARCHIVE_WARN)
            return Header::Read;
        if (const char* name = archive_entry_pathname(*entry))
            status_.entryName = QString::fromLocal8Bit(name);
        *why = QStringLiteral("the archive is damaged: %1").arg(describe(reader));
        return Header::Damaged;
    }

    // The checks both passes make; links_ holds the links of the archive met so far. Sets
    // status_.entryName; a refusal is a reason in the plan.
    EntryPlan vet(archive_entry* entry)
    {
        EntryPlan plan;
        const char* name = archive_entry_pathname(entry);
        status_.entryName = name ? QString::fromLocal8Bit(name) : QString::fromUtf8(orEmpty(archive_entry_pathname_utf8(entry)));
        if (!name) {
            plan.refusal = QStringLiteral("the entry's name cannot be written in this system's encoding");
            return plan;
        }
        if (archive_entry_is_encrypted(entry)) {
            plan.refusal = QStringLiteral("the entry is encrypted");
            return plan;
        }
        const EntryKind kind = kindOf(entry);
        plan = planEntry(name, kind, orEmpty(archive_entry_symlink(entry)), orEmpty(archive_entry_hardlink(entry)),
                         settings_.restoreStructure);
        if (!plan.refusal.isEmpty()) {
            plan.refusal = QStringLiteral("refused for safety: %1").arg(plan.refusal);
            return plan;
        }
        if (plan.skip)
            return plan;
        // Longer paths make the disk writer change the process's current folder to reach them.
        if (root_.size() + 1 + plan.relativePath.size() >= PATH_MAX
            || root_.size() + 1 + plan.hardlinkTarget.size() >= PATH_MAX) {
            plan.refusal = QStringLiteral("the entry's path is too long");
            return plan;
        }
        for (size_t slash = plan.relativePath.find('/'); slash != std::string::npos;
             slash = plan.relativePath.find('/', slash + 1)) {
            const std::string above = plan.relativePath.substr(0, slash);
            if (links_.count(above)) {
                plan.refusal = QStringLiteral("refused for safety: the entry would be written through the link \"%1\"")
                                   .arg(local(above));
                return plan;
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
        QString why;
        while (true) {
            if (abort_.load()) {
                outcome_ = endRun(status_, sink_, UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
                return false;
            }
            switch (nextHeader(reader.get(), &entry, &why)) {
            case Header::End: return true;
            case Header::Damaged: return fail(why);
            case Header::Read: break;
            }
            ++status_.entryCount;
            const EntryPlan plan = vet(entry);
            if (!plan.refusal.isEmpty())
                return fail(plan.refusal);
            const int64_t size = declaredSize(entry);
            // Declared sizes are the archive's word and may add up beyond 64 bits; held at the
            // largest value, the total still fails the free-space check instead of wrapping past it.
            if (size > 0)
                status_.totalBytes = size > INT64_MAX - status_.totalBytes ? INT64_MAX : status_.totalBytes + size;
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

    void extract()
    {
        ArchiveReader reader = openArchive(kDataBlockSize);
        if (!reader)
            return;
        TargetFolder target;
        QString why;
        if (!target.open(root_, &why)) {
            fail(why);
            return;
        }
        Pipe pipe;
        EntryWriter writer(status_, target, settings_.existingFiles == ExtractionSettings::ExistingFiles::Replace, abort_,
                           sink_, pipe);
        UnzipOutcome written;
        std::thread writing([&] { written = writer.run(); });
        {
            // However the reading ends, the writer learns of it and is waited for.
            struct Join
            {
                Pipe& pipe;
                std::thread& thread;
                ~Join()
                {
                    pipe.readerDone();
                    thread.join();
                }
            } join{pipe, writing};
            feed(reader.get(), pipe);
        }
        outcome_ = written;
    }

    // The second pass of a check: every entry's data read and its checksum tested, nothing kept.
    void verify()
    {
        ArchiveReader reader = openArchive(kDataBlockSize);
        if (!reader)
            return;
        links_.clear();
        archive_entry* entry = nullptr;
        status_.entryIndex = 0;
        while (true) {
            if (abort_.load()) {
                outcome_ = endRun(status_, sink_, UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
                return;
            }
            QString why;
            switch (nextHeader(reader.get(), &entry, &why)) {
            case Header::End:
                outcome_ = endRun(status_, sink_, UnzipOutcome::Result::Finished, {});
                return;
            case Header::Damaged: fail(why); return;
            case Header::Read: break;
            }
            ++status_.entryIndex;
            const EntryPlan plan = vet(entry);
            if (!plan.refusal.isEmpty()) {
                fail(plan.refusal);
                return;
            }
            if (kindOf(entry) != EntryKind::File || archive_entry_hardlink(entry))
                continue;
            const int64_t declared = declaredSize(entry);
            int64_t seen = 0;
            while (true) {
                const void* block = nullptr;
                size_t size = 0;
                la_int64_t offset = 0;
                const int r = archive_read_data_block(reader.get(), &block, &size, &offset);
                if (r == ARCHIVE_EOF)
                    break;
                if (r != ARCHIVE_OK) {
                    fail(QStringLiteral("the entry is damaged (%1)").arg(describe(reader.get())));
                    return;
                }
                seen = std::max<int64_t>(seen, offset + int64_t(size));
                if (declared >= 0 && seen > declared) {
                    fail(QStringLiteral("the entry's data is longer than the %1 bytes the archive declares").arg(declared));
                    return;
                }
                if (abort_.load())
                    break;
            }
            if (declared >= 0 && seen < declared && !abort_.load()) {
                fail(QStringLiteral("the entry is damaged (its data ends after %1 of %2 bytes)").arg(seen).arg(declared));
                return;
            }
        }
    }

    // The second pass: every entry, in archive order, to the writer.
    void feed(archive* reader, Pipe& pipe)
    {
        links_.clear();
        archive_entry* entry = nullptr;
        int index = 0;
        auto stop = [&](UnzipOutcome::Result result, const QString& reason) {
            Command command;
            command.kind = Command::Kind::Stop;
            command.result = result;
            command.reason = reason;
            command.index = index;
            command.name = status_.entryName;
            pipe.push(std::move(command));
        };
        while (true) {
            if (abort_.load())
                return stop(UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
            QString why;
            switch (nextHeader(reader, &entry, &why)) {
            case Header::End: return stop(UnzipOutcome::Result::Finished, {});
            case Header::Damaged: return stop(UnzipOutcome::Result::Failed, why);
            case Header::Read: break;
            }
            ++index;
            const EntryPlan plan = vet(entry);
            if (!plan.refusal.isEmpty())
                return stop(UnzipOutcome::Result::Failed, plan.refusal);

            Command begin;
            begin.kind = Command::Kind::Begin;
            begin.index = index;
            begin.name = status_.entryName;
            begin.declared = declaredSize(entry);
            begin.create = !plan.skip;
            if (begin.create)
                begin.meta = metaOf(entry, plan);
            const bool hasData = begin.create && begin.meta.type == EntryMeta::Type::File;
            const int64_t declared = begin.declared;
            if (hasData && declared >= 0 && declared <= int64_t(kWholeEntrySize)) {
                // A small entry goes over as one message, data and end included.
                begin.whole = true;
                const DataEnd dataEnd = readWhole(reader, pipe, declared, &begin.data, &begin.reason);
                begin.dataEnd = dataEnd;
                if (!pipe.push(std::move(begin)) || dataEnd != DataEnd::Complete)
                    return;
                continue;
            }
            if (!pipe.push(std::move(begin)))
                return;
            Command end;
            end.kind = Command::Kind::End;
            if (hasData) {
                const std::optional<DataEnd> dataEnd = sendData(reader, pipe, declared, &end.reason);
                if (!dataEnd)
                    return;
                end.dataEnd = *dataEnd;
            }
            const bool complete = end.dataEnd == DataEnd::Complete;
            if (!pipe.push(std::move(end)) || !complete)
                return;
        }
    }

    // A small entry's data in one buffer of its declared size. Data is read even when none is
    // declared: more than declared must not pass unnoticed.
    DataEnd readWhole(archive* reader, Pipe& pipe, int64_t declared, Buffer* data, QString* why)
    {
        *data = pipe.buffer(size_t(declared));
        int64_t seen = 0;
        while (true) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(reader, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
                *why = describe(reader);
                return DataEnd::Corrupt;
            }
            if (offset < 0 || offset + int64_t(size) > declared)
                return DataEnd::TooLong;
            std::memcpy(data->bytes.get() + offset, block, size);
            seen = std::max<int64_t>(seen, offset + int64_t(size));
            // The reader warns on the last block when the checksum or the sizes do not match.
            if (r == ARCHIVE_WARN) {
                *why = describe(reader);
                return DataEnd::Corrupt;
            }
            if (abort_.load())
                return DataEnd::Aborted;
        }
        if (seen < declared) {
            *why = QStringLiteral("its data ends after %1 of %2 bytes").arg(seen).arg(declared);
            return DataEnd::Corrupt;
        }
        return DataEnd::Complete;
    }

    // Sends the entry's data block by block, cut at the declared size. Data is read even when none
    // is declared: more than declared must not pass unnoticed. Nothing when the writer stopped.
    std::optional<DataEnd> sendData(archive* reader, Pipe& pipe, int64_t declared, QString* why)
    {
        int64_t sent = 0;
        while (true) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(reader, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
                *why = describe(reader);
                return DataEnd::Corrupt;
            }
            bool tooLong = false;
            if (declared >= 0 && offset + int64_t(size) > declared) {
                size = offset < declared ? size_t(declared - offset) : 0;
                tooLong = true;
            }
            if (size > 0) {
                Command data;
                data.kind = Command::Kind::Data;
                data.data = pipe.buffer(size);
                std::memcpy(data.data.bytes.get(), block, size);
                data.offset = offset;
                if (!pipe.push(std::move(data)))
                    return std::nullopt;
                sent = std::max<int64_t>(sent, offset + int64_t(size));
            }
            if (tooLong)
                return DataEnd::TooLong;
            // The reader warns on the last block when the checksum or the sizes do not match.
            if (r == ARCHIVE_WARN) {
                *why = describe(reader);
                return DataEnd::Corrupt;
            }
            if (abort_.load())
                return DataEnd::Aborted;
        }
        if (declared >= 0 && sent < declared) {
            *why = QStringLiteral("its data ends after %1 of %2 bytes").arg(sent).arg(declared);
            return DataEnd::Corrupt;
        }
        return DataEnd::Complete;
    }

    const ExtractionSettings& settings_;
    const std::atomic<bool>& abort_;
    const RecordSink& sink_;
    std::string archivePath_;
    std::string root_;
    StatusRecord status_;
    std::unordered_set<std::string> links_;
    std::optional<UnzipOutcome> outcome_;
};

}  // namespace

UnzipOutcome runExtraction(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested,
                           const RecordSink& sink)
{
    return Run(settings, abortRequested, sink).execute();
}

}  // namespace tavimo::unziplib
