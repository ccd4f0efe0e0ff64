// The reading side of an extraction run as one object, its work shared out over two files:
// extraction.cpp resolves the paths and surveys the headers, extractiondata.cpp feeds every
// entry's data to the writing side (entrywriter.h) or, in a check, tests it.
#pragma once

#include "unziplib/extraction.h"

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

// The header pass seeks from one local header to the next; small reads keep it from pulling the
// whole archive through memory. The data pass reads front to back in large blocks, small enough
// that a slow drive still lets an abort through quickly.
constexpr size_t kSurveyBlockSize = 16 * 1024;
// Entries up to this size are handed to the writer as one message.
constexpr size_t kWholeEntrySize = 64 * 1024;

struct ReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ReadFree>;

// Bytes of file data the entry brings, as declared; -1 when the archive does not say.
int64_t declaredSize(archive_entry* entry);

class ExtractionRun {
public:
    ExtractionRun(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested, const RecordSink& sink);

    UnzipOutcome execute();

private:
    // Ends the run before anything is written. A failure that an abort brought about (or that
    // comes after one) is reported as the cancelled run it is.
    bool fail(const QString& reason);

    bool cancelled();

    bool resolveArchive();

    bool resolvePaths();

    // Reads by the central directory where the archive has one, else (and once streaming_ is set)
    // front to back by the local headers.
    // With writerChecksCrc_ the data pass leaves the checksums to the writing thread.
    ArchiveReader openArchive(size_t blockSize);

    enum class Header { Read, End, Damaged };

    // On Damaged, why says what is wrong and status_ names the entry, or the one before it.
    Header nextHeader(archive* reader, archive_entry** entry, QString* why);

    // The stored bytes of the current entry's name where libarchive gives none (a name flagged as
    // UTF-8 that is not): from the directory, by the entry's place in the archive, or from its
    // local header where the archive is read by those.
    std::optional<std::string> rawName(archive* reader);

    // The checks both passes make (entryvetting.h), on the entry's name as stored. Sets
    // status_.entryName; a refusal is a reason in the plan.
    EntryPlan vet(archive* reader, archive_entry* entry);

    enum class Pass { Done, Ended, Damaged };

    // The header pass; fails the run itself on anything but damage, which the caller may get
    // round by reading the other way.
    Pass surveyOnce(QString* why, bool* inData);

    bool survey();

    bool surveyBothWays();

    // What the central directory adds for each entry, in the order the seeking reader returns
    // them: the method and flags that a legacy decoder needs, the checksum for data that the
    // directory declares shorter than it is. Entries it cannot be matched with go without.
    bool readDirectory();

    bool checkFreeSpace();

    void extract();

    // The second pass of a check: every entry's data read and its checksum tested, nothing kept.
    void verify();

    // The directory's record of the current entry (status_.entryIndex or the feed's index).
    const EntryRecord* record(int index) const;

    // Why an entry in a method libarchive does not decode cannot be unpacked: a decoder of our own
    // takes its raw data by the directory, which an archive read by its local headers lacks.
    QString methodRefusal(int method) const;

    // Why the current entry cannot be unpacked at all, before anything of it is created.
    std::optional<QString> unsupportedHere(archive* reader);

    using Take = DataReader::Take;
    // The current entry's data, block by block to take (entrydata.h).
    DataEnd readData(archive* reader, int64_t declared, const Take& take, QString* why);

    // The second pass: every entry, in archive order, to the writer.
    void feed(archive* reader, Pipe& pipe);

    // One entry to the writer: its header, then its data. False when the run ends here, with
    // failure set where the writer has yet to learn why.
    bool feedEntry(archive* reader, archive_entry* entry, const EntryPlan& plan, int index, Pipe& pipe,
                   QString* failure);

    // A larger entry's data, block by block, each a message to the writer; end learns how the data
    // ended. False when the writer has stopped taking data.
    bool sendData(archive* reader, Pipe& pipe, int64_t declared, Command* end);

    // A small entry's data in one buffer of its declared size, read and checked as any other.
    DataEnd readWhole(archive* reader, Pipe& pipe, int64_t declared, Buffer* data, QString* why);

    const ExtractionSettings& settings_;
    const std::atomic<bool>& abort_;
    const RecordSink& sink_;
    std::string archivePath_;
    std::string root_;
    StatusRecord status_;
    EntryVetter vetter_;
    std::optional<UnzipOutcome> outcome_;
    bool streaming_ = false;           // read by the local headers only
    bool directoryChecksums_ = false;  // every entry matched its own record of the directory
    bool writerChecksCrc_ = false;     // in the data pass, instead of libarchive
    bool recovered_ = false;           // because the directory could not be read
    std::vector<StoredEntry> stored_;  // each entry's stored name and declared size, in archive order
    std::vector<EntryRecord> records_; // the directory's record of each entry, in archive order
    DataReader data_;
    int currentIndex_ = 0;                             // the entry the data pass is at, 1-based
    std::optional<std::vector<std::string>> rawNames_; // as stored, in archive order, once one is needed
    Source* source_ = nullptr;                         // of the archive open last; libarchive owns it
};

} // namespace tavimo::unziplib
