// The reading side of an extraction run: resolve the paths, survey the headers, then feed every
// entry to the writing side (entrywriter.h).
#include "unziplib/extraction.h"

#include "unziplib/entryname.h"
#include "unziplib/entryplan.h"
#include "unziplib/entrywriter.h"
#include "unziplib/runsupport.h"
#include "unziplib/statusrecord.h"
#include "unziplib/zipdirectory.h"
#include "ziplegacy/decoder.h"

#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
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

struct ReadFree
{
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ReadFree>;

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

// The archive as libarchive reads it, through callbacks that see an abort: a reader that skips or
// inflates through a long entry calls back for every block, so the abort stops it within a block.
struct Source
{
    int fd = -1;
    int64_t length = 0;
    const std::atomic<bool>* abort = nullptr;
    std::vector<char> buffer;
    std::function<void(int64_t)> onRead;
    int64_t bytesRead = 0;
};

la_ssize_t readSource(archive* a, void* data, const void** block)
{
    auto* source = static_cast<Source*>(data);
    if (source->abort->load()) {
        archive_set_error(a, ECANCELED, "cancelled");
        return -1;
    }
    ssize_t n;
    do {
        n = ::read(source->fd, source->buffer.data(), source->buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        archive_set_error(a, errno, "cannot read the archive");
        return -1;
    }
    *block = source->buffer.data();
    source->bytesRead += n;
    if (source->onRead)
        source->onRead(source->bytesRead);
    return n;
}

la_int64_t seekSource(archive*, void* data, la_int64_t offset, int whence)
{
    const off_t at = ::lseek(static_cast<Source*>(data)->fd, off_t(offset), whence);
    return at < 0 ? ARCHIVE_FATAL : la_int64_t(at);
}

la_int64_t skipSource(archive*, void* data, la_int64_t request)
{
    auto* source = static_cast<Source*>(data);
    if (source->abort->load())
        return 0;  // the next read reports the abort
    const off_t at = ::lseek(source->fd, 0, SEEK_CUR);
    if (at < 0)
        return 0;
    const la_int64_t step = std::min<la_int64_t>(request, std::max<la_int64_t>(source->length - at, 0));
    return ::lseek(source->fd, off_t(at + step), SEEK_SET) < 0 ? 0 : step;
}

int closeSource(archive*, void* data)
{
    auto* source = static_cast<Source*>(data);
    if (source->fd >= 0)
        ::close(source->fd);
    delete source;
    return ARCHIVE_OK;
}

// The methods libarchive decodes itself (99 is AES encryption, reported as such).
bool libarchiveDecodes(int method)
{
    switch (method) {
    case 0: case 8: case 12: case 14: case 93: case 95: case 98: case 99: return true;
    default: return false;
    }
}

// The method of the current entry from libarchive's format name, "ZIP 2.0 (deflation)", for an
// archive read without its directory; -1 when it names none.
int methodFromFormatName(const char* format)
{
    static const struct
    {
        const char* name;
        int method;
    } names[] = {{"(uncompressed)", 0}, {"(shrinking)", 1},   {"(reduced-1)", 2},         {"(reduced-2)", 3},
                 {"(reduced-3)", 4},    {"(reduced-4)", 5},   {"(imploded)", 6},          {"(deflation)", 8},
                 {"(deflation-64-bit)", 9}, {"(ibm-terse)", 10}, {"(bzip)", 12},          {"(lzma)", 14},
                 {"(zstd)", 93},        {"(xz)", 95},         {"(jpeg)", 96},             {"(wav-pack)", 97},
                 {"(ppmd-1)", 98},      {"(aes)", 99}};
    const std::string text = orEmpty(format);
    for (const auto& n : names) {
        if (text.size() >= std::strlen(n.name) && text.compare(text.size() - std::strlen(n.name), std::string::npos, n.name) == 0)
            return n.method;
    }
    return -1;
}

QString unsupportedMethod(int method)
{
    return QStringLiteral("uses the compression method %1, which this menu cannot unpack")
        .arg(QString::fromStdString(ziplegacy::methodName(uint16_t(method))));
}

// The words for what libarchive's message says of an entry's data, for "the entry is damaged (…)";
// the library's own text only where no plain words fit, and after them.
QString dataDamage(archive* reader)
{
    const QString message = QString::fromLocal8Bit(orEmpty(archive_error_string(reader)));
    if (message.contains(QLatin1String("CRC"), Qt::CaseInsensitive))
        return QStringLiteral("its data fails its checksum, CRC-32");
    // zlib's "no progress possible" (-5) comes when the compressed data runs out.
    if (message.contains(QLatin1String("Truncated"), Qt::CaseInsensitive) || message.contains(QLatin1String("Premature"))
        || message.contains(QLatin1String("(-5)")))
        return QStringLiteral("its data ends early");
    if (message.isEmpty())
        return QStringLiteral("its data cannot be decoded");
    return QStringLiteral("its data cannot be decoded: %1").arg(describe(reader));
}

bool startsWithEntry(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char signature[4];
    const bool read = ::pread(fd, signature, sizeof signature, 0) == ssize_t(sizeof signature);
    ::close(fd);
    return read && std::memcmp(signature, "PK\x03\x04", 4) == 0;
}

// Strong encryption hides the local headers' values (flag bit 13) and may encrypt the directory,
// which libarchive then fails to read without a word. Tells from the first local header.
bool firstHeaderEncrypted(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char header[8];
    const bool read = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    if (!read || header[0] != 'P' || header[1] != 'K' || header[2] != 3 || header[3] != 4)
        return false;
    const unsigned flags = header[6] | (header[7] << 8);
    return (flags & 0x0001) || (flags & 0x2000);
}

// libarchive turns names into the character type of the thread that reads; a process running in
// the "C" locale would leave every UTF-8 name without its text. The run's threads read and write
// in UTF-8 whatever the process's locale is.
class Utf8Thread
{
public:
    Utf8Thread()
    {
        locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (locale_)
            previous_ = ::uselocale(locale_);
    }
    ~Utf8Thread()
    {
        if (locale_) {
            ::uselocale(previous_);
            ::freelocale(locale_);
        }
    }
    Utf8Thread(const Utf8Thread&) = delete;
    Utf8Thread& operator=(const Utf8Thread&) = delete;

private:
    locale_t locale_ = locale_t(nullptr);
    locale_t previous_ = locale_t(nullptr);
};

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

private:
    // Ends the run before anything is written. A failure that an abort brought about (or that
    // comes after one) is reported as the cancelled run it is.
    bool fail(const QString& reason)
    {
        if (abort_.load())
            return cancelled();
        outcome_ = endRun(status_, sink_, UnzipOutcome::Result::Failed, reason);
        return false;
    }

    bool cancelled()
    {
        outcome_ = endRun(status_, sink_, UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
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

    // Reads by the central directory where the archive has one, else (and once streaming_ is set)
    // front to back by the local headers.
    ArchiveReader openArchive(size_t blockSize)
    {
        ArchiveReader reader(archive_read_new());
        if (streaming_)
            archive_read_support_format_zip_streamable(reader.get());
        else
            archive_read_support_format_zip(reader.get());
        auto* source = new Source;
        source->abort = &abort_;
        source->buffer.resize(blockSize);
        if (settings_.onRead) {
            const int pass = blockSize == kSurveyBlockSize ? 1 : 2;
            source->onRead = [this, pass](int64_t bytes) { settings_.onRead(pass, bytes); };
        }
        source->fd = ::open(archivePath_.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (source->fd < 0 || ::fstat(source->fd, &st) != 0) {
            const int error = errno;
            closeSource(nullptr, source);
            fail(QStringLiteral("cannot open the archive %1: %2").arg(local(archivePath_), systemError(error)));
            return {};
        }
        source->length = st.st_size;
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

    enum class Header { Read, End, Damaged };

    // On Damaged, why says what is wrong and status_ names the entry, or the one before it.
    Header nextHeader(archive* reader, archive_entry** entry, QString* why)
    {
        const int r = archive_read_next_header(reader, entry);
        if (r == ARCHIVE_EOF)
            return Header::End;
        // Read by its local headers, an archive without a directory simply ends after its last
        // entry; libarchive says nothing then, having found no directory.
        if (r == ARCHIVE_FATAL && streaming_ && !archive_error_string(reader) && source_
            && source_->bytesRead >= source_->length && !abort_.load())
            return Header::End;
        if (r == ARCHIVE_OK || r == ARCHIVE_WARN)
            return Header::Read;
        if (const char* name = archive_entry_pathname(*entry))
            status_.entryName = QString::fromStdString(decodeEntryName(name));
        *why = headerDamage(reader);
        return Header::Damaged;
    }

    QString headerDamage(archive* reader)
    {
        const QString message = QString::fromLocal8Bit(orEmpty(archive_error_string(reader)));
        if (message.contains(QLatin1String("ncrypt")) || (message.isEmpty() && firstHeaderEncrypted(archivePath_)))
            return QStringLiteral("the archive is encrypted");
        if (!streaming_)
            return QStringLiteral("the archive is damaged (its directory cannot be read)");
        if (message.contains(QLatin1String("Truncated"), Qt::CaseInsensitive) || message.contains(QLatin1String("Premature")))
            return QStringLiteral("the archive is damaged (it ends early)");
        if (message.isEmpty())
            return QStringLiteral("the archive is damaged (an entry's header cannot be read)");
        return QStringLiteral("the archive is damaged (an entry's header cannot be read: %1)").arg(describe(reader));
    }

    // The checks both passes make; links_ holds the links of the archive met so far. Sets
    // status_.entryName; a refusal is a reason in the plan.
    EntryPlan vet(archive_entry* entry)
    {
        EntryPlan plan;
        // The name as text first: a byte 0x5C inside a two-byte character is no separator.
        const char* stored = archive_entry_pathname(entry);
        const std::string name = decodeEntryName(orEmpty(stored));
        status_.entryName = QString::fromStdString(name);
        if (!stored) {
            plan.refusal = QStringLiteral("the entry's name cannot be read");
            return plan;
        }
        if (archive_entry_is_encrypted(entry)) {
            plan.refusal = QStringLiteral("the archive is encrypted");
            return plan;
        }
        const EntryKind kind = kindOf(entry);
        const char* hardlink = archive_entry_hardlink(entry);
        plan = planEntry(name, kind, decodeEntryName(orEmpty(archive_entry_symlink(entry))),
                         hardlink ? decodeEntryName(hardlink) : std::string(), settings_.restoreStructure);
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
        for (const std::string& folder : plan.climbedFolders) {
            struct stat st;
            const bool onDisk = !settings_.verifyOnly && ::lstat((root_ + '/' + folder).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
            if (links_.count(folder) || onDisk) {
                plan.refusal = QStringLiteral("refused for safety: the link climbs back out of \"%1\", which is itself a link")
                                   .arg(QString::fromStdString(folder));
                return plan;
            }
        }
        if (kind == EntryKind::Symlink)
            links_.insert(plan.relativePath);
        else
            links_.erase(plan.relativePath);
        return plan;
    }

    enum class Pass { Done, Ended, Damaged };

    // The header pass; fails the run itself on anything but damage, which the caller may get
    // round by reading the other way.
    Pass surveyOnce(QString* why, bool* inData)
    {
        status_.entryCount = 0;
        status_.totalBytes = 0;
        stored_.clear();
        *inData = false;
        ArchiveReader reader = openArchive(kSurveyBlockSize);
        if (!reader)
            return Pass::Ended;
        links_.clear();
        archive_entry* entry = nullptr;
        while (true) {
            if (abort_.load())
                return cancelled(), Pass::Ended;
            switch (nextHeader(reader.get(), &entry, why)) {
            case Header::End: return Pass::Done;
            case Header::Damaged: return abort_.load() ? (cancelled(), Pass::Ended) : Pass::Damaged;
            case Header::Read: break;
            }
            ++status_.entryCount;
            const EntryPlan plan = vet(entry);
            if (!plan.refusal.isEmpty())
                return fail(plan.refusal), Pass::Ended;
            stored_.push_back({orEmpty(archive_entry_pathname(entry)), declaredSize(entry)});
            const int method = streaming_ ? methodFromFormatName(archive_format_name(reader.get())) : -1;
            if (method >= 0 && !libarchiveDecodes(method))
                return fail(unsupportedMethod(method)), Pass::Ended;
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

    bool survey()
    {
        QString why;
        bool inData = false;
        switch (surveyOnce(&why, &inData)) {
        case Pass::Done:
            // A directory of garbage (an encrypted one, say) reads as empty, while the archive
            // starts with an entry: the directory disagrees with the local headers.
            if (status_.entryCount > 0 || !startsWithEntry(archivePath_))
                return readDirectory();
            why = firstHeaderEncrypted(archivePath_) ? QStringLiteral("the archive is encrypted")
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
        case Pass::Done: recovered_ = true; return true;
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
    bool readDirectory()
    {
        directory_.clear();
        byEntry_.assign(stored_.size(), nullptr);
        if (streaming_)
            return true;
        std::optional<std::vector<DirectoryEntry>> records = readCentralDirectory(archivePath_);
        if (!records)
            return true;
        directory_ = std::move(*records);
        const std::vector<const DirectoryEntry*> order = inArchiveOrder(directory_);
        if (order.size() != stored_.size())
            return true;
        auto normalized = [](std::string name) {
            std::replace(name.begin(), name.end(), '\\', '/');
            return name;
        };
        for (size_t i = 0; i < order.size(); ++i) {
            const DirectoryEntry& d = *order[i];
            const bool sameName = normalized(d.name) == normalized(stored_[i].name);
            const bool sameSize = stored_[i].size < 0 || uint64_t(stored_[i].size) == d.size;
            if (sameName || sameSize)
                byEntry_[i] = &d;
        }
        // Entries libarchive cannot decode are refused before anything is written, unless a
        // decoder of our own takes them.
        for (size_t i = 0; i < byEntry_.size(); ++i) {
            const DirectoryEntry* d = byEntry_[i];
            if (d && !libarchiveDecodes(d->method) && !settings_.legacySupported(d->method) && stored_[i].size != 0) {
                status_.entryName = QString::fromStdString(decodeEntryName(stored_[i].name));
                return fail(unsupportedMethod(d->method));
            }
        }
        return true;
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
        Pipe pipe;
        EntryWriter writer(status_, settings_.replaceExisting, abort_, sink_, pipe);
        UnzipOutcome written;
        std::thread writing([&] {
            const Utf8Thread utf8;
            written = writer.run();
        });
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
                cancelled();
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
            currentIndex_ = status_.entryIndex;
            const EntryPlan plan = vet(entry);
            if (!plan.refusal.isEmpty()) {
                fail(plan.refusal);
                return;
            }
            if (kindOf(entry) != EntryKind::File || archive_entry_hardlink(entry))
                continue;
            const std::optional<QString> unsupported = unsupportedHere(reader.get());
            if (unsupported) {
                fail(*unsupported);
                return;
            }
            const DataEnd end = readData(reader.get(), declaredSize(entry), [](const char*, size_t, int64_t) { return true; }, &why);
            switch (end) {
            case DataEnd::Complete: break;
            case DataEnd::Aborted: cancelled(); return;
            case DataEnd::TooLong:
                fail(QStringLiteral("the entry's data is longer than the %1 bytes the archive declares").arg(declaredSize(entry)));
                return;
            case DataEnd::Corrupt: fail(QStringLiteral("the entry is damaged (%1)").arg(why)); return;
            }
        }
    }

    // The directory's record of the current entry (status_.entryIndex or the feed's index).
    const DirectoryEntry* record(int index) const
    {
        return index >= 1 && size_t(index) <= byEntry_.size() ? byEntry_[size_t(index) - 1] : nullptr;
    }

    // Why the current entry cannot be unpacked at all, before anything of it is created.
    std::optional<QString> unsupportedHere(archive* reader)
    {
        const DirectoryEntry* d = record(currentIndex_);
        const int method = d ? int(d->method) : methodFromFormatName(archive_format_name(reader));
        if (method < 0 || libarchiveDecodes(method))
            return std::nullopt;
        // Raw data comes by the directory; read without it, the entry's data cannot be found.
        if (d && settings_.legacySupported(d->method))
            return std::nullopt;
        return unsupportedMethod(method);
    }

    // The current entry's data, block by block to take, cut at the declared size; data is read
    // even when none is declared: more than declared must not pass unnoticed. take returns false
    // when nobody takes data any more (Aborted is returned then, the writer knows why it stopped).
    using Take = std::function<bool(const char* bytes, size_t size, int64_t offset)>;
    DataEnd readData(archive* reader, int64_t declared, const Take& take, QString* why)
    {
        const DirectoryEntry* d = record(currentIndex_);
        if (d && !libarchiveDecodes(d->method))
            return readLegacy(*d, declared, take, why);
        int64_t sent = 0;
        uint32_t crc = 0;
        while (true) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(reader, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (abort_.load())
                return DataEnd::Aborted;
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
                *why = dataDamage(reader);
                return DataEnd::Corrupt;
            }
            bool tooLong = false;
            if (declared >= 0 && offset + int64_t(size) > declared) {
                size = offset < declared ? size_t(declared - offset) : 0;
                tooLong = true;
            }
            if (size > 0) {
                if (!take(static_cast<const char*>(block), size, offset))
                    return DataEnd::Aborted;
                if (d)
                    crc = crc32(crc, {static_cast<const uint8_t*>(block), size});
                sent = std::max<int64_t>(sent, offset + int64_t(size));
            }
            if (tooLong)
                return DataEnd::TooLong;
            // The reader warns on the last block when the checksum or the sizes do not match.
            if (r == ARCHIVE_WARN) {
                // Bytes after the compressed data, within the size the directory gives it, do no
                // harm when the data itself is whole: its size and checksum are as declared.
                const bool onlyTrailing = d && std::strstr(orEmpty(archive_error_string(reader)), "compressed data is wrong size")
                    && sent == declared && uint64_t(sent) == d->size && crc == d->crc;
                if (onlyTrailing)
                    return DataEnd::Complete;
                *why = dataDamage(reader);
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

    // An entry in a method libarchive does not decode: its raw bytes through libzip into a
    // decoder of our own, with the same cuts and checks as any other entry.
    DataEnd readLegacy(const DirectoryEntry& d, int64_t declared, const Take& take, QString* why)
    {
        std::unique_ptr<ziplegacy::Decoder> decoder = settings_.makeLegacyDecoder(d.method, d.flags, d.size);
        if (!decoder) {
            *why = unsupportedMethod(d.method);
            return DataEnd::Corrupt;
        }
        if (!raw_) {
            std::string error;
            raw_ = RawReader::open(archivePath_, &error);
            if (!raw_) {
                *why = QStringLiteral("its data cannot be found: %1").arg(QString::fromStdString(error));
                return DataEnd::Corrupt;
            }
        }
        int64_t sent = 0;
        uint32_t crc = 0;
        bool tooLong = false;
        bool stopped = false;
        const ziplegacy::Output output = [&](std::span<const uint8_t> block) {
            if (abort_.load())
                return false;
            size_t size = block.size();
            if (declared >= 0 && sent + int64_t(size) > declared) {
                size = size_t(declared - sent);
                tooLong = true;
            }
            if (size > 0) {
                if (!take(reinterpret_cast<const char*>(block.data()), size, sent)) {
                    stopped = true;
                    return false;
                }
                crc = crc32(crc, block.first(size));
                sent += int64_t(size);
            }
            return !tooLong;
        };
        ziplegacy::Status status = ziplegacy::Status::NeedInput;
        std::string error;
        const RawReader::End end = raw_->read(d.index, kDataBlockSize, [&](std::span<const uint8_t> input) {
            status = decoder->decode(input, false, output);
            return status == ziplegacy::Status::NeedInput && !abort_.load();
        }, &error);
        if (end == RawReader::End::Complete && status == ziplegacy::Status::NeedInput)
            status = decoder->decode({}, true, output);
        if (abort_.load() || stopped)
            return DataEnd::Aborted;
        if (tooLong)
            return DataEnd::TooLong;
        if (end == RawReader::End::Failed) {
            *why = QStringLiteral("its data cannot be read: %1").arg(QString::fromStdString(error));
            return DataEnd::Corrupt;
        }
        if (status == ziplegacy::Status::Damaged) {
            *why = QStringLiteral("its %1 data cannot be decoded: %2")
                       .arg(QString::fromStdString(ziplegacy::methodName(d.method)), QString::fromStdString(decoder->error()));
            return DataEnd::Corrupt;
        }
        if (declared >= 0 && sent < declared) {
            *why = QStringLiteral("its data ends after %1 of %2 bytes").arg(sent).arg(declared);
            return DataEnd::Corrupt;
        }
        if (crc != d.crc) {
            *why = QStringLiteral("its data fails its checksum, CRC-32");
            return DataEnd::Corrupt;
        }
        return DataEnd::Complete;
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
            case Header::Damaged:
                if (abort_.load())
                    return stop(UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
                return stop(UnzipOutcome::Result::Failed, why);
            case Header::Read: break;
            }
            ++index;
            currentIndex_ = index;
            const EntryPlan plan = vet(entry);
            if (!plan.refusal.isEmpty())
                return stop(UnzipOutcome::Result::Failed, plan.refusal);
            const bool hasData = !plan.skip && kindOf(entry) == EntryKind::File && !archive_entry_hardlink(entry);
            if (hasData) {
                if (const std::optional<QString> unsupported = unsupportedHere(reader))
                    return stop(UnzipOutcome::Result::Failed, *unsupported);
            }

            Command begin;
            begin.kind = Command::Kind::Begin;
            begin.index = index;
            begin.name = status_.entryName;
            begin.declared = declaredSize(entry);
            begin.isDirectory = kindOf(entry) == EntryKind::Directory;
            if (!plan.skip) {
                // Full paths: the process's current folder is shared with its other threads.
                begin.path = root_ + '/' + plan.relativePath;
                archive_entry_set_pathname(entry, begin.path.c_str());
                if (kindOf(entry) == EntryKind::Symlink)
                    archive_entry_set_symlink(entry, decodeEntryName(orEmpty(archive_entry_symlink(entry))).c_str());
                if (!plan.hardlinkTarget.empty())
                    archive_entry_set_hardlink(entry, (root_ + '/' + plan.hardlinkTarget).c_str());
                begin.entry.reset(archive_entry_clone(entry));
            }
            const int64_t declared = begin.declared;
            if (!pipe.push(std::move(begin)))
                return;
            Command end;
            end.kind = Command::Kind::End;
            if (hasData) {
                bool writerGone = false;
                const Take send = [&](const char* bytes, size_t size, int64_t offset) {
                    Command data;
                    data.kind = Command::Kind::Data;
                    data.data = pipe.buffer(size);
                    std::memcpy(data.data.bytes.get(), bytes, size);
                    data.offset = offset;
                    writerGone = !pipe.push(std::move(data));
                    return !writerGone;
                };
                end.dataEnd = readData(reader, declared, send, &end.reason);
                if (writerGone)
                    return;
            }
            const bool complete = end.dataEnd == DataEnd::Complete;
            if (!pipe.push(std::move(end)) || !complete)
                return;
        }
    }

    const ExtractionSettings& settings_;
    const std::atomic<bool>& abort_;
    const RecordSink& sink_;
    std::string archivePath_;
    std::string root_;
    StatusRecord status_;
    std::unordered_set<std::string> links_;
    std::optional<UnzipOutcome> outcome_;
    bool streaming_ = false;  // read by the local headers only
    bool recovered_ = false;  // because the directory could not be read
    struct Stored
    {
        std::string name;
        int64_t size;
    };
    std::vector<Stored> stored_;  // each entry's stored name and declared size, in archive order
    std::vector<DirectoryEntry> directory_;
    std::vector<const DirectoryEntry*> byEntry_;  // the directory's record of each entry, if matched
    std::unique_ptr<RawReader> raw_;
    int currentIndex_ = 0;  // the entry the data pass is at, 1-based
    Source* source_ = nullptr;  // of the archive open last; libarchive owns it
};

}  // namespace

UnzipOutcome runExtraction(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested,
                           const RecordSink& sink)
{
    return Run(settings, abortRequested, sink).execute();
}

}  // namespace tavimo::unziplib
