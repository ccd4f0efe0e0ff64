// The writing side of an extraction run. Creating files and copying data into them costs about as
// much as reading and inflating the archive, so the two run on two threads: the reading side hands
// each entry (header, data blocks, how its data ended) through a Pipe to an EntryWriter, which writes
// below the target folder (targetfolder.h), sends the status records and decides how the run ends.
#pragma once

#include "unziplib/addunzip.h"
#include "unziplib/extraction.h"
#include "unziplib/filewriters.h"
#include "unziplib/runsupport.h"
#include "unziplib/statusrecord.h"
#include "unziplib/targetfolder.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavimo::unziplib {

struct Buffer {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    size_t size = 0;
};

enum class DataEnd {
    Complete,
    TooLong, // more data than declared
    Corrupt, // checksum or size mismatch, data cut short, undecodable data
    Aborted,
};

struct Command {
    enum class Kind {
        Begin, // an entry starts: index, name, declared, create and meta; with whole also its data
               // (at offset 0) and how it ended, so that a small entry is one message
        Data,  // a block of its data: data at offset
        End,   // its data ended: dataEnd, reason; anything but Complete ends the run
        Stop,  // the run ends between entries: result, reason (index and name when known)
    };
    Kind kind = Kind::Stop;
    bool create = false; // false when there is nothing to create
    bool whole = false;
    EntryMeta meta;
    int index = 0;
    QString name;
    int64_t declared = 0;
    Buffer data;
    int64_t offset = 0;
    DataEnd dataEnd = DataEnd::Complete;
    // Begin: the writer checks the data against this checksum (the reader's library does not).
    bool checkCrc = false;
    uint32_t crc = 0;
    UnzipOutcome::Result result = UnzipOutcome::Result::Finished;
    QString reason;
};

// Commands in order from one reading thread to one writing thread. It holds a few megabytes at
// most, counting each buffer's whole capacity and a share for every command, however small its
// data, so that the reader waits for a slow disk, memory stays bounded whatever the number of
// entries, and an abort or a failure on either side stops the other soon.
class Pipe {
public:
    // Reading side. push returns false once the writer has stopped taking commands.
    bool push(Command command);
    Buffer buffer(size_t size);
    // The reader sends nothing more (normally after its last command; also when it fails).
    void readerDone();

    // Writing side: the commands waiting, in order, at least one.
    void pop(std::deque<Command>* commands);
    void recycle(Buffer buffer);
    void writerDone();

private:
    std::mutex mutex_;
    std::condition_variable readable_;
    std::condition_variable writable_;
    std::deque<Command> queue_;
    std::vector<Buffer> spare_;
    size_t queuedBytes_ = 0;
    bool readerDone_ = false;
    bool writerDone_ = false;
    bool readerWaits_ = false;
    bool writerWaits_ = false;
};

class EntryWriter {
public:
    // status: the record as the header pass left it (archive, entry count, total bytes);
    // target: opened by the caller; helpers: threads that write small files (filewriters.h).
    EntryWriter(const StatusRecord& status, TargetFolder& target, bool replaceExisting,
                const std::atomic<bool>& abortRequested, const RecordSink& sink, Pipe& pipe, int helpers);
    ~EntryWriter();

    // The writing thread: carries out the commands until the run ends, and says how it ended.
    UnzipOutcome run();

private:
    void begin(Command& command);
    void data(Command& command);
    void end(Command& command);
    void stop(Command& command);
    void report(RecordState state, bool keep);
    void endRun(UnzipOutcome::Result result, const QString& reason);
    void endNow(UnzipOutcome::Result result, const QString& reason);
    // The small files handed to the helpers: writing one (its checks made), taking their results
    // back in archive order, and whether a path lies on or below one still being written.
    void hand(Command& command);
    void settle(bool current = true);
    void finish(FileJob& job);
    bool overlapsHanded(const std::string& relative) const;
    void fail(const QString& reason) { endRun(UnzipOutcome::Result::Failed, reason); }
    void abortEntry();
    void skipEntry();

    StatusRecord status_;
    TargetFolder& target_;
    const bool replaceExisting_;
    const std::atomic<bool>& abort_;
    const RecordSink& sink_;
    Pipe& pipe_;
    std::optional<UnzipOutcome> outcome_;
    int64_t filesWritten_ = 0;
    std::unique_ptr<FileWriters> helpers_;
    std::unordered_set<std::string> handed_; // the paths of the files with the helpers, letter case folded

    // The current entry.
    EntryMeta meta_;
    bool ignoring_ = false; // nothing is created for it: its data is dropped
    bool skipped_ = false;  // an existing file of its name was kept
    bool toHand_ = false;   // a small file for the helpers, in this folder:
    int handDir_ = -1;
    PendingFile file_;
    int64_t written_ = 0;
    // Its checksum, where the writer checks it: over the data in order, whether written or kept.
    bool checkCrc_ = false;
    uint32_t expectedCrc_ = 0;
    uint32_t crc_ = 0;
    int64_t crcNext_ = 0;
    bool crcBroken_ = false; // data came out of order, so the checksum cannot be taken
};

} // namespace tavimo::unziplib
