// One extraction run over libarchive, independent of event loops: it reads the archive, writes the
// entries under the target folder and hands status records to a sink. addunzip.cpp runs it on a
// worker thread while the caller's thread keeps handling its events.
#pragma once

#include "unziplib/addunzip.h"
#include "ziplegacy/decoder.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavimo::unziplib {

struct ExtractionSettings {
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
    // The decoders of the methods libarchive lacks; tests put stand-ins here.
    std::function<bool(uint16_t method)> legacySupported = ziplegacy::supported;
    std::function<std::unique_ptr<ziplegacy::Decoder>(uint16_t method, uint16_t flags, uint64_t size)>
        makeLegacyDecoder = ziplegacy::makeDecoder;
    // Whether the target's file system takes names that differ only in letter case for one (FAT,
    // exFAT, NTFS, case-folding folders); unset, the run asks the file system. For tests.
    std::optional<bool> foldsCase;
    // Large deflated entries through ISA-L; off, libarchive inflates every entry (for tests that
    // compare the two).
    bool fastInflate = true;
    // Told of every block read from the archive file, with the pass (1: headers, 2: data) and the
    // bytes read so far in it; for tests that cancel at a given point of a pass.
    std::function<void(int pass, int64_t bytesRead)> onRead;
    // Threads that write small files beside the writing one; unset, as many as the machine's
    // cores allow. For tests of either way.
    std::optional<int> fileWriters;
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
//     damaged, or when the declared total does not fit the free space of the target. Where the
//     central directory cannot be read or disagrees with the local headers, the archive is read
//     front to back by its local headers instead (both passes), and the outcome says so
//     (directoryRecovered); an entry in a method neither libarchive nor a legacy decoder takes
//     is refused here too;
//  3. a second pass reads the entries front to back while a second thread writes them below an open
//     descriptor of the target folder (targetfolder.h: never through a link, and a target that is
//     removed or moved meanwhile fails the run instead of being made again); both test
//     abortRequested between data blocks, and the archive is read through callbacks that test it
//     before every block, so an abort also stops a reader that skips or inflates through a long
//     entry. The sink is called from one thread at a time, not always the same one. Entries in
//     Shrink, Implode or Deflate64 are read raw through libzip and decoded by ziplegacy.
// Names are decoded to UTF-8 (entryname.h) before they are split into folders, in a UTF-8
// character type of the run's own threads whatever the process's locale.
// A file gets its name only once its data is complete and its checksum matched; an existing file
// of that name is replaced in one step then (or kept, as existingFiles says). So an entry whose
// data fails its checksum, ends early or runs past its declared size fails the run and leaves
// nothing under its name, and neither does an abort or a killed process in the middle of an
// entry; the old file stays whole. The files completed before stay. Bytes after an entry's
// compressed data, within the compressed size the directory gives, are accepted when the data has
// its declared size and checksum. Once an abort is asked for, the run ends as cancelled, never
// failed.
UnzipOutcome runExtraction(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested,
                           const RecordSink& sink);

} // namespace tavimo::unziplib
