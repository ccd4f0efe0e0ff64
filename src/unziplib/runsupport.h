// Small pieces that the reading and the writing side of an extraction run share: texts for
// libarchive and system errors, and how a run ends in its last status record.
#pragma once

#include "unziplib/addunzip.h"
#include "unziplib/entryplan.h"
#include "unziplib/extraction.h"
#include "unziplib/filesystem.h"
#include "unziplib/statusrecord.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

struct archive;
struct archive_entry;

namespace tavimo::unziplib {

struct EntryFree {
    void operator()(archive_entry* entry) const;
};
using EntryCopy = std::unique_ptr<archive_entry, EntryFree>;

// Every entry costs a run a few hundred bytes while it reads the archive (the libraries' own
// records included), so past this many an archive is refused before anything is read.
inline constexpr int64_t kMaxEntries = 1'000'000;
QString tooManyEntries();

QString local(const std::string& text);
QString systemError(int error);

// libarchive's last message for a, with the system's reason when its message leaves that out.
QString describe(archive* a);

// What the entry is, as the plan of an entry knows kinds.
EntryKind kindOf(archive_entry* entry);

inline const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// True when the file at `path` begins with a local entry header, as every archive that can be read
// without its directory does.
bool startsWithEntry(const std::string& path);

// The path as written when it exists; otherwise "\" separates too and each missing component is
// matched case-insensitively in its folder, as far as matches go.
std::string matchExisting(const std::string& path);

// Ends the run: sends the last record, which always reaches the status object, and says how it
// ended. The entry named is the one in status (none for a finished run).
UnzipOutcome endRun(StatusRecord& status, const RecordSink& sink, UnzipOutcome::Result result, const QString& reason);

// libarchive turns names into the character type of the thread that reads; a process running in
// the "C" locale would leave every UTF-8 name without its text. The run's threads read and write
// in UTF-8 whatever the process's locale is, and so does the count of existing files.
class Utf8Thread {
public:
    Utf8Thread();
    ~Utf8Thread();
    Utf8Thread(const Utf8Thread&) = delete;
    Utf8Thread& operator=(const Utf8Thread&) = delete;

private:
    // The system's own locale handles (posix/ and windows/ say what they hold).
    void* locale_ = nullptr;
    void* previous_ = nullptr;
};

} // namespace tavimo::unziplib
