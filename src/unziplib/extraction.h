// One extraction run over libarchive, independent of event loops: it reads the archive, writes the
// entries under the target folder and hands status records to a sink. addunzip.cpp runs it on a
// worker thread while the caller's thread keeps handling its events.
#pragma once

#include "unziplib/addunzip.h"

#include <QString>

#include <atomic>
#include <functional>
#include <string>

namespace tavimo::unziplib {

struct ExtractionSettings
{
    std::string archivePath;
    std::string targetFolder;
    bool restoreStructure = true;
    // What becomes of an existing file (or link) where an entry is to be written: replaced once the
    // entry is complete, or kept and the entry skipped.
    enum class ExistingFiles { Replace, Keep };
    ExistingFiles existingFiles = ExistingFiles::Keep;
    // Reads the archive through in full, data and checksums included, with the same checks as a
    // real run, but creates and writes nothing; targetFolder may then be empty.
    bool verifyOnly = false;
};

// Receives every status record in order. keep is true for a record that must reach the status
// object (the last record of an entry or of the run); the others may be replaced by newer ones.
using RecordSink = std::function<void(const QString& record, bool keep)>;

// The run, in this order:
//  1. the archive (as named, or matched case-insensitively) and the target folder are resolved; the
//     folder is created when missing and used by its canonical path, so no link sits above it;
//  2. a pass over the headers only counts the entries, adds up their declared sizes and refuses
//     the whole archive, before anything is written, when an entry is unsafe (see entryplan.h, and
//     entries written through a link of the same archive) or encrypted, when the archive is
//     damaged, or when the declared total does not fit the free space of the target;
//  3. a second pass reads the entries front to back while a second thread writes them below an open
//     descriptor of the target folder (targetfolder.h: never through a link, and a target that is
//     removed or moved meanwhile fails the run instead of being made again); both test
//     abortRequested between data blocks. The sink is called from one thread at a time, not always
//     the same one.
// A file gets its name only once its data is complete and its checksum matched; an existing file
// of that name is replaced in one step then (or kept, as existingFiles says). So an entry whose
// data fails its checksum, ends early or runs past its declared size fails the run and leaves
// nothing under its name, and neither does an abort or a killed process in the middle of an
// entry; the old file stays whole. The files completed before stay.
UnzipOutcome runExtraction(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested,
                           const RecordSink& sink);

}  // namespace tavimo::unziplib
