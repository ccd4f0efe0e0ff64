// Error texts and the end of a run, shared by both sides of an extraction.
#include "unziplib/runsupport.h"

#include "unziplib/filesystem.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>

#include <cerrno>
#include <vector>

namespace tavimo::unziplib {

void EntryFree::operator()(archive_entry* entry) const
{
    archive_entry_free(entry);
}

QString tooManyEntries()
{
    return QStringLiteral("the archive has more than %L1 entries, more than this menu unpacks").arg(kMaxEntries);
}

QString local(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString systemError(int error)
{
    return qt_error_string(error);
}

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
            for (const std::string& item : folderNames(current.empty() ? "." : current)) {
                if (QString::compare(local(item), wanted, Qt::CaseInsensitive) == 0) {
                    next = (current.empty() || current.back() == '/' ? current : current + '/') + item;
                    matching = true;
                    break;
                }
            }
        }
        current = next;
    }
    return current;
}

UnzipOutcome endRun(StatusRecord& status, const RecordSink& sink, UnzipOutcome::Result result, const QString& reason)
{
    const bool finished = result == UnzipOutcome::Result::Finished;
    status.reason = reason;
    status.state = finished                                  ? RecordState::Finished
                   : result == UnzipOutcome::Result::Aborted ? RecordState::Aborted
                                                             : RecordState::Failed;
    sink(formatRecord(status), true);
    UnzipOutcome outcome;
    outcome.result = result;
    outcome.entry = finished ? QString() : status.entryName;
    outcome.reason = reason;
    return outcome;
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

bool startsWithEntry(const std::string& path)
{
    const int fd = openForReading(path);
    if (fd < 0)
        return false;
    char signature[4];
    const bool read = readAt(fd, signature, sizeof signature, 0) == int64_t(sizeof signature);
    closeFile(fd);
    return read && std::memcmp(signature, "PK\x03\x04", 4) == 0;
}

} // namespace tavimo::unziplib
