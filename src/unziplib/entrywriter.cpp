// The writing side of an extraction run, and the pipe that feeds it.
#include "unziplib/entrywriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>

namespace tavimo::unziplib {

namespace {

// Enough for the two threads to overlap; little enough that the writer is never far behind.
constexpr size_t kPipeBudget = 8u << 20;
constexpr size_t kMinBufferSize = 256u << 10;

// Links above an entry are refused, and "..", no owners, no set-id bits; names and link targets are
// vetted before (entryplan.h), because these checks alone let a link point anywhere.
constexpr int kDiskFlags =
    ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT;

}  // namespace

bool Pipe::push(Command command)
{
    std::unique_lock lock(mutex_);
    writable_.wait(lock, [this] { return writerDone_ || queuedBytes_ < kPipeBudget; });
    if (writerDone_)
        return false;
    queuedBytes_ += command.data.size;
    queue_.push_back(std::move(command));
    readable_.notify_one();
    return true;
}

Buffer Pipe::buffer(size_t size)
{
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty() && spare_.back().capacity >= size) {
            Buffer b = std::move(spare_.back());
            spare_.pop_back();
            b.size = size;
            return b;
        }
    }
    Buffer b;
    b.capacity = std::max(size, kMinBufferSize);
    b.bytes.reset(new char[b.capacity]);
    b.size = size;
    return b;
}

void Pipe::readerDone()
{
    std::lock_guard lock(mutex_);
    readerDone_ = true;
    readable_.notify_one();
}

Command Pipe::pop()
{
    std::unique_lock lock(mutex_);
    readable_.wait(lock, [this] { return !queue_.empty() || readerDone_; });
    if (queue_.empty()) {
        // The reader gave up without saying how the run ends.
        Command stop;
        stop.result = UnzipOutcome::Result::Failed;
        stop.reason = QStringLiteral("the archive could not be read to its end");
        return stop;
    }
    Command command = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= command.data.size;
    writable_.notify_one();
    return command;
}

void Pipe::recycle(Buffer buffer)
{
    if (!buffer.bytes)
        return;
    std::lock_guard lock(mutex_);
    if (spare_.size() < kPipeBudget / kMinBufferSize)
        spare_.push_back(std::move(buffer));
}

void Pipe::writerDone()
{
    std::lock_guard lock(mutex_);
    writerDone_ = true;
    queue_.clear();
    queuedBytes_ = 0;
    writable_.notify_one();
}

EntryWriter::EntryWriter(const StatusRecord& status, bool replaceExisting, const std::atomic<bool>& abortRequested,
                         const RecordSink& sink, Pipe& pipe)
    : status_(status), replaceExisting_(replaceExisting), abort_(abortRequested), sink_(sink), pipe_(pipe)
{
    status_.entryIndex = 0;
    status_.entryName.clear();
    status_.doneBytes = 0;
}

EntryWriter::~EntryWriter()
{
    // Also applies the folders' times after a failed or cancelled run.
    if (disk_)
        archive_write_free(disk_);
}

UnzipOutcome EntryWriter::run()
{
    try {
        disk_ = archive_write_disk_new();
        archive_write_disk_set_options(disk_, kDiskFlags);
        while (!outcome_) {
            Command command = pipe_.pop();
            switch (command.kind) {
            case Command::Kind::Begin: begin(command); break;
            case Command::Kind::Data: data(command); break;
            case Command::Kind::End: end(command); break;
            case Command::Kind::Stop: stop(command); break;
            }
        }
    } catch (const std::exception& e) {
        // Nothing may leave the thread; reporting can itself run out of memory.
        try {
            if (!outcome_)
                fail(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            outcome_.emplace();
            outcome_->result = UnzipOutcome::Result::Failed;
        }
    }
    pipe_.writerDone();
    return *outcome_;
}

void EntryWriter::report(RecordState state, bool keep)
{
    status_.state = state;
    sink_(formatRecord(status_), keep);
}

void EntryWriter::endRun(UnzipOutcome::Result result, const QString& reason)
{
    if (!outcome_) {
        // What fails after an abort was asked for fails because of it, or no longer matters.
        if (result == UnzipOutcome::Result::Failed && abort_.load())
            outcome_ = tavimo::unziplib::endRun(status_, sink_, UnzipOutcome::Result::Aborted,
                                                QStringLiteral("the extraction was cancelled"));
        else
            outcome_ = tavimo::unziplib::endRun(status_, sink_, result, reason);
        outcome_->filesWritten = filesWritten_;
    }
}

int EntryWriter::closeEntry()
{
    // For a file shorter than declared this pads it to the declared size; callers undo that.
    if (!headerWritten_)
        return ARCHIVE_OK;
    headerWritten_ = false;
    return archive_write_finish_entry(disk_);
}

void EntryWriter::abortEntry()
{
    closeEntry();
    // Keep what was really written rather than a file of the full size with a zero tail.
    if (!ignoring_ && ::truncate(path_.c_str(), written_) != 0) {
        fail(QStringLiteral("cannot cut the cancelled file %1: %2").arg(local(path_), systemError(errno)));
        return;
    }
    endRun(UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
}

void EntryWriter::begin(Command& command)
{
    status_.entryIndex = command.index;
    status_.entryName = command.name;
    status_.entrySize = std::max<int64_t>(command.declared, 0);
    status_.entryDone = 0;
    path_ = command.path;
    isDirectory_ = command.isDirectory;
    isLink_ = command.entry
        && (archive_entry_filetype(command.entry.get()) == AE_IFLNK || archive_entry_hardlink(command.entry.get()));
    written_ = 0;
    ignoring_ = true;
    if (abort_.load()) {
        endRun(UnzipOutcome::Result::Aborted, QStringLiteral("the extraction was cancelled"));
        return;
    }
    if (!command.entry) {
        report(RecordState::EntryDone, true);
        return;
    }
    // Decided here, in archive order: an earlier entry of the same name may have just been written.
    if (!replaceExisting_ && !command.isDirectory && pathExists(path_)) {
        status_.entryDone = status_.entrySize;
        // A declared size, so held at the largest value rather than wrapped.
        status_.doneBytes = status_.entrySize > INT64_MAX - status_.doneBytes ? INT64_MAX : status_.doneBytes + status_.entrySize;
        report(RecordState::EntrySkipped, true);
        return;
    }
    if (archive_write_header(disk_, command.entry.get()) < ARCHIVE_WARN) {
        fail(QStringLiteral("cannot create %1: %2").arg(local(path_), describe(disk_)));
        return;
    }
    headerWritten_ = true;
    ignoring_ = false;
    if (command.declared > 0)
        report(RecordState::Extracting, false);
}

void EntryWriter::data(Command& command)
{
    if (!ignoring_) {
        if (abort_.load()) {
            abortEntry();
            return;
        }
        // A failed write comes back as a mere warning; blocks are already cut to the declared size,
        // so no warning here is harmless.
        const la_ssize_t r = archive_write_data_block(disk_, command.data.bytes.get(), command.data.size, command.offset);
        if (r < ARCHIVE_OK) {
            const QString why = describe(disk_);
            closeEntry();
            ::unlink(path_.c_str());
            fail(QStringLiteral("cannot write %1: %2; its incomplete file was removed").arg(local(path_), why));
            return;
        }
        written_ = std::max<int64_t>(written_, command.offset + int64_t(command.data.size));
        status_.entryDone = written_;
        status_.doneBytes += int64_t(command.data.size);
        report(RecordState::Extracting, false);
    }
    pipe_.recycle(std::move(command.data));
}

void EntryWriter::end(Command& command)
{
    const int closed = closeEntry();
    switch (command.dataEnd) {
    case DataEnd::Complete:
        if (closed < ARCHIVE_WARN) {
            const QString why = describe(disk_);
            // The file would keep a wrong size; a folder stays, it may hold earlier entries.
            if (!ignoring_ && !isDirectory_)
                ::unlink(path_.c_str());
            fail(QStringLiteral("cannot complete %1: %2").arg(local(path_), why));
            return;
        }
        if (!ignoring_) {
            status_.entryDone = status_.entrySize;
            if (!isDirectory_ && !isLink_)
                ++filesWritten_;
            report(RecordState::EntryDone, true);
        }
        return;
    case DataEnd::TooLong:
        fail(QStringLiteral("the entry's data is longer than the %1 bytes the archive declares%2")
                 .arg(status_.entrySize)
                 .arg(ignoring_ ? QString() : QStringLiteral("; the file was cut there")));
        return;
    case DataEnd::Corrupt:
        // A kept existing file is not the damaged one.
        if (!ignoring_)
            ::unlink(path_.c_str());
        fail(QStringLiteral("the entry is damaged (%1)%2")
                 .arg(command.reason, ignoring_ ? QString() : QStringLiteral("; its incomplete file was removed")));
        return;
    case DataEnd::Aborted:
        abortEntry();
        return;
    }
}

void EntryWriter::stop(Command& command)
{
    closeEntry();
    if (!command.name.isEmpty()) {
        status_.entryIndex = command.index;
        status_.entryName = command.name;
    }
    if (command.result == UnzipOutcome::Result::Finished && archive_write_close(disk_) < ARCHIVE_WARN) {
        fail(QStringLiteral("cannot complete the extraction: %1").arg(describe(disk_)));
        return;
    }
    endRun(command.result, command.reason);
}

}  // namespace tavimo::unziplib
