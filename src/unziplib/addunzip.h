// The extraction layer: unpacks one ZIP archive into a folder while the caller's event loop keeps
// running, and reports progress as status records to a text object of the caller.
//
// Use, all on the thread that owns the status object (the user-interface thread):
//   addUNZIP_ArchiveName(path); addUNZIP_RestoreStructure(-1); addUNZIP_ExtractTo(folder);
//   addUNZIP_Overwrite(11); addUNZIP_SetWindowHandle(statusObject); addUNZIP();
// addUNZIP() blocks until the run has finished, failed or been aborted; meanwhile it spins a nested
// event loop, so timers, clicks and queued calls of the calling thread are handled during the call.
// A handler running inside it may call addUNZIP_Abort(-1). Text arguments are copied: the caller may
// release them as soon as a call returns. Paths are local 8-bit (UTF-8) paths.
//
// Status record, set as the whole text of the status object, one record at a time; every field is
// ended by "|" (a "|" inside a name is shown as U+00A6):
//    1  "UNZIP"
//    2  the archive path, as named by addUNZIP_ArchiveName
//    3  index of the current entry, 1-based (0 when there is none)
//    4  the current entry's name, as in the archive
//    5  number of entries in the archive
//    6  the current entry's size in bytes, as the archive declares it
//    7  the current entry's percent done, decimal (e.g. "37.5"; "100" when complete)
//    8  state: EXTRACTING, DONE (entry complete), SKIPPED (existing file kept),
//       then for the run: FINISHED, ABORTED or FAILED
//    9  why the run failed or stopped (empty otherwise)
//   10  the archive's total uncompressed bytes (0 for an archive without data)
//   11  bytes done so far (never above field 10; equal to it when the run has finished)
// Progress records within an entry are coalesced (the newest wins); the last record of every
// entry reaches the status object while it keeps up (a few hundred may wait for it; beyond that
// the newest replaces the last waiting one), and the last record of the run always does.
#pragma once

#include <QString>

#include <cstdint>

class QObject;

// The status object: any QObject with an invokable setText(const QString&), such as a QLineEdit.
// The layer only calls setText on the object's own thread and stops writing to it once it is
// destroyed.
using UnzipWindowHandle = QObject*;

// addUNZIP results.
inline constexpr int32_t kUnzipFinished = 0;
inline constexpr int32_t kUnzipAborted = 1;
inline constexpr int32_t kUnzipFailed = -1;
// addUNZIP was called while a run is in progress (from a handler nested inside it); refused.
inline constexpr int32_t kUnzipBusy = -2;

// Overwrite modes.
inline constexpr int16_t kUnzipKeepExisting = 0; // an existing file is kept, its entry skipped
inline constexpr int16_t kUnzipReplaceExisting = 11;

// How the last run ended, for the caller's report of a failed run.
struct UnzipOutcome {
    enum class Result { NotRun, Finished, Aborted, Failed };
    Result result = Result::NotRun;
    QString entry;            // the entry that failed or was being extracted, as named in the archive
    QString reason;           // what went wrong, readable by a user; empty when finished
    int64_t filesWritten = 0; // files created or replaced (not folders, links or kept files)
    // The central directory could not be read, or disagreed with the entries, and the archive was
    // read by its local headers instead: a finished run recovered every entry all the same.
    bool directoryRecovered = false;
};

// The archive of the next run. Returns 0, or -1 for a null path.
int16_t addUNZIP_ArchiveName(const char* archivePath);

// -1 (any non-zero value): the archive's folders are recreated under the target folder (default).
// 0: every file is written directly into the target folder under its own name; folders are not
// created, and of two files with one name the later one wins (or is skipped, see the overwrite
// mode). Returns 0.
int16_t addUNZIP_RestoreStructure(int16_t flag);

// The folder the archive is unpacked into. "\" counts as a separator, components that do not exist
// as written are matched case-insensitively, and missing folders are created. Returns 0, or -1 for
// a null path.
int16_t addUNZIP_ExtractTo(const char* folder);

// kUnzipReplaceExisting (11) replaces existing files; every other value keeps them (the default).
// Returns 0.
int16_t addUNZIP_Overwrite(int16_t mode);

// The object that receives the status records; nullptr for none. Returns 0.
int16_t addUNZIP_SetWindowHandle(UnzipWindowHandle handle);

// Runs the extraction with the settings made so far (they stay in force for later runs).
// Returns kUnzipFinished, kUnzipAborted, kUnzipFailed or kUnzipBusy; see addUNZIP_LastOutcome.
// Stops at the first entry that cannot be extracted safely and completely. The files completed
// before stay; an incomplete file never appears under its name, and the file it was to replace
// stays as it was (see extraction.h).
int32_t addUNZIP();

// Any non-zero flag asks the running extraction to stop soon (between data blocks), keeping the
// files it has completed. Without a run it does nothing, and it does not affect a later run.
void addUNZIP_Abort(int16_t flag);

// Before a run: how many entries of the archive named by addUNZIP_ArchiveName would replace an
// existing file (or link) in the folder named by addUNZIP_ExtractTo, with the structure setting in
// force. Reads the archive's headers only and creates nothing; 0 when the folder does not exist
// yet. With the overwrite mode kUnzipKeepExisting a run skips exactly these entries, or one of:
// kUnzipCountUnreadable (the run will then fail and say why), kUnzipCountUnknown (the directory
// is damaged and some entry's end cannot be found without decoding its data: others may exist),
// kUnzipCountAborted (addUNZIP_Abort was called meanwhile). Like addUNZIP, it counts on a worker
// thread while the calling thread's events are handled in a nested loop, so that a long count
// (one read of a damaged archive) can be cancelled; a handler inside it gets kUnzipBusy from
// addUNZIP. Called while a run is in progress, or without an application, it counts at once.
int64_t addUNZIP_CountExisting();
inline constexpr int64_t kUnzipCountUnreadable = -1;
inline constexpr int64_t kUnzipCountUnknown = -2;
inline constexpr int64_t kUnzipCountAborted = -3;

// The outcome of the last run that addUNZIP carried out (a refused kUnzipBusy call leaves it alone).
UnzipOutcome addUNZIP_LastOutcome();
