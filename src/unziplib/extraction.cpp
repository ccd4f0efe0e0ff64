// The reading side of an extraction run: resolve the paths, survey the headers, then feed every
// entry to the writing side (entrywriter.h).
#include "unziplib/extractionrun.h"

#include "unziplib/archivesource.h"
#include "unziplib/directorymatch.h"
#include "unziplib/entrydata.h"
#include "unziplib/entryname.h"
#include "unziplib/entryplan.h"
#include "unziplib/entryvetting.h"
#include "unziplib/entrywriter.h"
#include "unziplib/reasons.h"
#include "unziplib/runsupport.h"
#include "unziplib/statusrecord.h"
#include "unziplib/targetfolder.h"
#include "unziplib/zipdirectory.h"
#include "ziplegacy/decoder.h"

#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace tavimo::unziplib {

namespace {

// Creates the folder and its missing parents.
bool makeFolders(const std::string& path, int* error)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string prefix = path.substr(0, i);
        if (pathExists(prefix))
            continue;
        if (const int made = makeFolder(prefix); made != 0 && made != EEXIST) {
            *error = made;
            return false;
        }
    }
    return true;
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
        meta.linkTarget = decodeEntryName(orEmpty(archive_entry_symlink(entry)));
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

} // namespace

int64_t declaredSize(archive_entry* entry)
{
    if (kindOf(entry) != EntryKind::File || archive_entry_hardlink(entry))
        return 0;
    return archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
}

ExtractionRun::ExtractionRun(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested,
                             const RecordSink& sink)
    : settings_(settings), abort_(abortRequested), sink_(sink), vetter_(settings), data_(settings, abortRequested)
{
    status_.archivePath = local(settings.archivePath);
}

UnzipOutcome ExtractionRun::execute()
{
    const Utf8Thread utf8;
    if (settings_.verifyOnly) {
        if (resolveArchive() && survey())
            verify();
    } else if (resolvePaths() && survey() && checkFreeSpace()) {
        extract();
    }
    outcome_->directoryRecovered = recovered_;
    return *outcome_;
}

// Ends the run before anything is written. A failure that an abort brought about (or that
// comes after one) is reported as the cancelled run it is.
bool ExtractionRun::fail(const QString& reason)
{
    if (abort_.load())
        return cancelled();
    outcome_ = endRun(status_, sink_, UnzipOutcome::Result::Failed, reason);
    return false;
}

bool ExtractionRun::cancelled()
{
    outcome_ = endRun(status_, sink_, UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
    return false;
}

bool ExtractionRun::resolveArchive()
{
    if (settings_.archivePath.empty())
        return fail(QStringLiteral("no archive was named"));
    archivePath_ = matchExisting(settings_.archivePath);
    data_.setArchive(archivePath_);
    // Nothing is written in a check, so no folder can be the target of a link. (Assigned as one
    // character: gcc 12 takes the copy of a one-letter literal here for an overlapping one.)
    root_.assign(1, '/');
    vetter_.setTarget(root_, false, longestName(""));
    return true;
}

bool ExtractionRun::resolvePaths()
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
    root_ = canonicalPath(folder);
    if (root_.empty())
        return fail(QStringLiteral("cannot use the target folder %1: %2").arg(local(folder), systemError(errno)));
    if (!isFolder(root_))
        return fail(QStringLiteral("the target %1 is not a folder").arg(local(root_)));
    vetter_.setTarget(root_, settings_.foldsCase ? *settings_.foldsCase : foldsLetterCase(root_), longestName(root_));
    return true;
}

// Reads by the central directory where the archive has one, else (and once streaming_ is set)
// front to back by the local headers.
// With writerChecksCrc_ the data pass leaves the checksums to the writing thread.
ArchiveReader ExtractionRun::openArchive(size_t blockSize)
{
    ArchiveReader reader(archive_read_new());
    if (streaming_)
        archive_read_support_format_zip_streamable(reader.get());
    else
        archive_read_support_format_zip(reader.get());
    if (blockSize == kDataBlockSize && writerChecksCrc_ &&
        archive_read_set_options(reader.get(), "zip:ignorecrc32") != ARCHIVE_OK)
        writerChecksCrc_ = false;
    auto* source = new Source;
    source->abort = &abort_;
    source->buffer.resize(blockSize);
    if (settings_.onRead) {
        const int pass = blockSize == kSurveyBlockSize ? 1 : 2;
        source->onRead = [this, pass](int64_t bytes) { settings_.onRead(pass, bytes); };
    }
    source->fd = openForReading(archivePath_);
    source->length = source->fd < 0 ? -1 : fileLength(source->fd);
    if (source->length < 0) {
        const int error = errno;
        closeSource(nullptr, source);
        fail(QStringLiteral("cannot open the archive %1: %2").arg(local(archivePath_), systemError(error)));
        return {};
    }
    source_ = source;
    archive_read_set_callback_data(reader.get(), source);
    archive_read_set_read_callback(reader.get(), readSource);
    archive_read_set_seek_callback(reader.get(), seekSource);
    archive_read_set_skip_callback(reader.get(), skipSource);
    archive_read_set_close_callback(reader.get(), closeSource);
    if (archive_read_open1(reader.get()) != ARCHIVE_OK) {
        fail(QStringLiteral("cannot open the archive %1: %2").arg(local(archivePath_), describe(reader.get())));
        return {};
    }
    return reader;
}

// On Damaged, why says what is wrong and status_ names the entry, or the one before it.
ExtractionRun::Header ExtractionRun::nextHeader(archive* reader, archive_entry** entry, QString* why)
{
    const int r = archive_read_next_header(reader, entry);
    if (r == ARCHIVE_EOF)
        return Header::End;
    // Read by its local headers, an archive without a directory simply ends after its last
    // entry; libarchive says nothing then, having found no directory.
    if (r == ARCHIVE_FATAL && streaming_ && !archive_error_string(reader) && source_ &&
        source_->bytesRead >= source_->length && !abort_.load())
        return Header::End;
    if (r == ARCHIVE_OK || r == ARCHIVE_WARN)
        return Header::Read;
    if (const char* name = archive_entry_pathname(*entry))
        status_.entryName = QString::fromStdString(decodeEntryName(name));
    *why = headerDamage(reader, archivePath_, streaming_);
    return Header::Damaged;
}

// The stored bytes of the current entry's name where libarchive gives none (a name flagged as
// UTF-8 that is not): from the directory, by the entry's place in the archive, or from its
// local header where the archive is read by those.
std::optional<std::string> ExtractionRun::rawName(archive* reader)
{
    if (streaming_) {
        const la_int64_t at = archive_read_header_position(reader);
        uint8_t header[30];
        if (at < 0 || readAt(source_->fd, header, sizeof header, int64_t(at)) != int64_t(sizeof header) ||
            std::memcmp(header, "PK\x03\x04", 4) != 0)
            return std::nullopt;
        std::string name(size_t(header[26] | (header[27] << 8)), '\0');
        if (readAt(source_->fd, name.data(), name.size(), int64_t(at + 30)) != int64_t(name.size()))
            return std::nullopt;
        return name;
    }
    if (!rawNames_)
        rawNames_ = directoryNames(archivePath_);
    if (currentIndex_ < 1 || size_t(currentIndex_) > rawNames_->size())
        return std::nullopt;
    return (*rawNames_)[size_t(currentIndex_) - 1];
}

// The checks both passes make (entryvetting.h), on the entry's name as stored. Sets
// status_.entryName; a refusal is a reason in the plan.
EntryPlan ExtractionRun::vet(archive* reader, archive_entry* entry)
{
    // A name flagged as UTF-8 that is not is read in the code page of the other names, as
    // Info-ZIP reads it. Where libarchive converts names, every name is read as stored.
    const char* given = archiveGivesStoredNames() ? archive_entry_pathname(entry) : nullptr;
    const std::optional<std::string> stored = given ? std::optional<std::string>(given) : rawName(reader);
    return vetter_.vet(entry, stored, &status_.entryName);
}

// The header pass; fails the run itself on anything but damage, which the caller may get
// round by reading the other way.
ExtractionRun::Pass ExtractionRun::surveyOnce(QString* why, bool* inData)
{
    status_.entryCount = 0;
    status_.totalBytes = 0;
    stored_.clear();
    *inData = false;
    ArchiveReader reader = openArchive(kSurveyBlockSize);
    if (!reader)
        return Pass::Ended;
    vetter_.startPass(true);
    archive_entry* entry = nullptr;
    while (true) {
        if (abort_.load())
            return cancelled(), Pass::Ended;
        switch (nextHeader(reader.get(), &entry, why)) {
        case Header::End: return Pass::Done;
        case Header::Damaged: return abort_.load() ? (cancelled(), Pass::Ended) : Pass::Damaged;
        case Header::Read: break;
        }
        if (++status_.entryCount > kMaxEntries)
            return fail(tooManyEntries()), Pass::Ended;
        currentIndex_ = status_.entryCount;
        const EntryPlan plan = vet(reader.get(), entry);
        if (!plan.refusal.isEmpty())
            return fail(plan.refusal), Pass::Ended;
        // Hashed as the directory holds the name, so that the two can be matched.
        const std::string name =
            archiveGivesStoredNames() ? orEmpty(archive_entry_pathname(entry)) : rawName(reader.get()).value_or("");
        stored_.push_back({nameHash(name), declaredSize(entry)});
        const int method = streaming_ ? methodFromFormatName(archive_format_name(reader.get())) : -1;
        if (method >= 0 && !libarchiveDecodes(method))
            return fail(methodRefusal(method)), Pass::Ended;
        const int64_t size = declaredSize(entry);
        // Declared sizes are the archive's word and may add up beyond 64 bits; held at the
        // largest value, the total still fails the free-space check instead of wrapping past it.
        if (size > 0)
            status_.totalBytes = size > INT64_MAX - status_.totalBytes ? INT64_MAX : status_.totalBytes + size;
        if (archive_read_data_skip(reader.get()) < ARCHIVE_WARN) {
            if (abort_.load())
                return cancelled(), Pass::Ended;
            *why = QStringLiteral("the archive is damaged at this entry (%1)").arg(dataDamage(reader.get()));
            *inData = true;
            return Pass::Damaged;
        }
    }
}

bool ExtractionRun::survey()
{
    const bool surveyed = surveyBothWays();
    vetter_.endSurvey();
    return surveyed;
}

bool ExtractionRun::surveyBothWays()
{
    // Neither reader can make anything of such an archive, and one of them reads it as empty.
    if (firstHeaderEncrypted(archivePath_, true))
        return fail(QStringLiteral("the archive is encrypted"));
    // Before the seeking reader takes in the whole directory.
    if (const std::optional<uint64_t> declared = declaredEntryCount(archivePath_);
        declared && *declared > uint64_t(kMaxEntries))
        return fail(tooManyEntries());
    QString why;
    bool inData = false;
    switch (surveyOnce(&why, &inData)) {
    case Pass::Done:
        // A directory of garbage (an encrypted one, say) reads as empty, while the archive
        // starts with an entry: the directory disagrees with the local headers.
        if (status_.entryCount > 0 || !startsWithEntry(archivePath_))
            return readDirectory();
        why = firstHeaderEncrypted(archivePath_)
                  ? QStringLiteral("the archive is encrypted")
                  : QStringLiteral("the archive is damaged (its directory cannot be read)");
        break;
    case Pass::Ended: return false;
    case Pass::Damaged: break;
    }
    // The seeking reader skips data without reading it: damage found inside the data was found
    // by the streaming reader already, which libarchive takes when there is no directory.
    if (streaming_ || inData)
        return fail(why);
    // The directory cannot be read or disagrees with the entries: the local headers, front
    // to back, may still hold every entry, as Info-ZIP and libarchive's streaming reader find.
    const QString directoryWhy = why;
    const QString directoryEntry = status_.entryName;
    streaming_ = true;
    switch (surveyOnce(&why, &inData)) {
    case Pass::Done:
        // An archive that starts with an entry holds one: none read is no success.
        if (status_.entryCount > 0) {
            recovered_ = true;
            return true;
        }
        break;
    case Pass::Ended: return false;
    case Pass::Damaged: break;
    }
    // Read either way the archive fails: the reason of the way that got further.
    if (status_.entryCount == 0) {
        status_.entryName = directoryEntry;
        return fail(directoryWhy);
    }
    return fail(why);
}

// What the central directory adds for each entry, in the order the seeking reader returns
// them: the method and flags that a legacy decoder needs, the checksum for data that the
// directory declares shorter than it is. Entries it cannot be matched with go without.
bool ExtractionRun::readDirectory()
{
    directoryChecksums_ = false;
    // What the survey kept for matching is not needed past here; so for many entries, only
    // the compact records stay.
    std::vector<StoredEntry> stored;
    stored.swap(stored_);
    if (streaming_) {
        records_.assign(stored.size(), {});
        return true;
    }
    DirectoryMatch match = matchDirectory(archivePath_, stored);
    records_ = std::move(match.records);
    // Checking the data against the directory's checksums on the writing thread takes a share
    // of the work off the reading one, which inflates; only where each entry surely has its
    // own record.
    directoryChecksums_ = match.allAgree;
    // Entries libarchive cannot decode are refused before anything is written, unless a
    // decoder of our own takes them.
    for (size_t i = 0; i < records_.size(); ++i) {
        const EntryRecord& d = records_[i];
        if (d.known && !libarchiveDecodes(d.method) && !settings_.legacySupported(d.method) && stored[i].size != 0) {
            if (const std::vector<std::string> names = directoryNames(archivePath_); i < names.size())
                status_.entryName = QString::fromStdString(decodeEntryName(names[i]));
            return fail(unsupportedMethod(d.method));
        }
    }
    return true;
}

bool ExtractionRun::checkFreeSpace()
{
    int64_t bytesFree = 0;
    if (status_.totalBytes <= 0 || !freeBytes(root_, &bytesFree))
        return true;
    const auto available = static_cast<long double>(bytesFree);
    if (static_cast<long double>(status_.totalBytes) <= available)
        return true;
    status_.entryName.clear();
    return fail(QStringLiteral("the archive needs %1 bytes but %2 has only %3 bytes free")
                    .arg(status_.totalBytes)
                    .arg(local(root_))
                    .arg(static_cast<qulonglong>(available)));
}

// One entry to the writer: its header, then its data. False when the run ends here, with
// failure set where the writer has yet to learn why.
bool ExtractionRun::feedEntry(archive* reader, archive_entry* entry, const EntryPlan& plan, int index, Pipe& pipe,
                              QString* failure)
{
    const bool hasData = !plan.skip && kindOf(entry) == EntryKind::File && !archive_entry_hardlink(entry);
    if (hasData) {
        if (const std::optional<QString> unsupported = unsupportedHere(reader)) {
            *failure = *unsupported;
            return false;
        }
    }
    Command begin;
    begin.kind = Command::Kind::Begin;
    begin.index = index;
    begin.name = status_.entryName;
    begin.declared = declaredSize(entry);
    begin.create = !plan.skip;
    if (begin.create)
        begin.meta = metaOf(entry, plan);
    if (hasData && writerChecksCrc_) {
        const EntryRecord* d = record(index);
        // Each entry had its record in the header pass; without one now, the archive has
        // changed since, and nothing would check the entry's data.
        if (!d) {
            *failure = QStringLiteral("the archive is damaged (its entries differ from its directory)");
            return false;
        }
        begin.checkCrc = libarchiveDecodes(d->method);
        begin.crc = d->crc;
    }
    const int64_t declared = begin.declared;
    if (hasData && declared >= 0 && declared <= int64_t(kWholeEntrySize)) {
        // A small entry goes over as one message, data and end included.
        begin.whole = true;
        const DataEnd dataEnd = readWhole(reader, pipe, declared, &begin.data, &begin.reason);
        begin.dataEnd = dataEnd;
        return pipe.push(std::move(begin)) && dataEnd == DataEnd::Complete;
    }
    if (!pipe.push(std::move(begin)))
        return false;
    Command end;
    end.kind = Command::Kind::End;
    if (hasData && !sendData(reader, pipe, declared, &end))
        return false;
    const bool complete = end.dataEnd == DataEnd::Complete;
    return pipe.push(std::move(end)) && complete;
}

UnzipOutcome runExtraction(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested,
                           const RecordSink& sink)
{
    return ExtractionRun(settings, abortRequested, sink).execute();
}

} // namespace tavimo::unziplib
