// The writing side of an extraction run, and the pipe that feeds it.
#include "unziplib/entrywriter.h"

#include "unziplib/reasons.h"
#include "unziplib/zipdirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>

namespace tavimo::unziplib {

namespace {

// Enough for the two threads to overlap; little enough that the writer is never far behind and
// that memory stays small.
constexpr size_t kPipeBudget = 2u << 20;
// Small whole entries queued before a waiting writer is woken.
constexpr size_t kWakeBatch = 32;
// What a command costs beyond its buffer (names, paths, queue slot), so that a long run of empty
// entries is bounded too.
constexpr size_t kCommandCost = 512;
// Buffers this large are kept for reuse; smaller ones come and go with the allocator's own caches.
constexpr size_t kReusedBuffer = 64u << 10;
// What the helpers may hold at once: enough to keep them busy, little enough for memory to stay
// small and for a failure to be reported soon after its entry.
constexpr size_t kHandedFiles = 64;
constexpr size_t kHandedBytes = 1u << 20;

std::string caseFolded(const std::string& path)
{
    std::string folded = path;
    for (char& c : folded)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return folded;
}

size_t costOf(const Command& command)
{
    return kCommandCost + command.data.capacity;
}

QString cancelled()
{
    return QStringLiteral("the extraction was cancelled");
}

} // namespace

bool Pipe::push(Command command)
{
    std::unique_lock lock(mutex_);
    const size_t cost = costOf(command);
    // One command always fits in an empty pipe, however large.
    while (!writerDone_ && queuedBytes_ > 0 && queuedBytes_ + cost > kPipeBudget) {
        readerWaits_ = true;
        writable_.wait(lock);
    }
    readerWaits_ = false;
    if (writerDone_)
        return false;
    queuedBytes_ += cost;
    // Small whole entries wake a waiting writer a batch at a time: waking it costs the reader
    // about as much as reading one of them. The writer is woken before the pipe is full, and at
    // once for anything else.
    const bool batched = command.kind == Command::Kind::Begin && command.whole;
    queue_.push_back(std::move(command));
    if (writerWaits_ && (!batched || queue_.size() >= kWakeBatch || queuedBytes_ >= kPipeBudget / 2))
        readable_.notify_one();
    return true;
}

Buffer Pipe::buffer(size_t size)
{
    if (size >= kReusedBuffer) {
        std::lock_guard lock(mutex_);
        for (size_t i = spare_.size(); i-- > 0;) {
            if (spare_[i].capacity >= size) {
                Buffer b = std::move(spare_[i]);
                spare_.erase(spare_.begin() + ptrdiff_t(i));
                b.size = size;
                return b;
            }
        }
    }
    Buffer b;
    b.capacity = size;
    b.bytes.reset(new char[std::max<size_t>(size, 1)]);
    b.size = size;
    return b;
}

void Pipe::readerDone()
{
    std::lock_guard lock(mutex_);
    readerDone_ = true;
    readable_.notify_one();
}

void Pipe::pop(std::deque<Command>* commands)
{
    std::unique_lock lock(mutex_);
    while (queue_.empty() && !readerDone_) {
        writerWaits_ = true;
        readable_.wait(lock);
    }
    writerWaits_ = false;
    if (queue_.empty()) {
        // The reader gave up without saying how the run ends.
        Command stop;
        stop.result = UnzipOutcome::Result::Failed;
        stop.reason = QStringLiteral("the archive could not be read to its end");
        commands->push_back(std::move(stop));
        return;
    }
    // All that waits, in one go: the reader is let through at once and the lock is taken once.
    commands->swap(queue_);
    queuedBytes_ = 0;
    if (readerWaits_)
        writable_.notify_one();
}

void Pipe::recycle(Buffer buffer)
{
    if (!buffer.bytes || buffer.capacity < kReusedBuffer)
        return;
    std::lock_guard lock(mutex_);
    // The spares count against nothing, so only a few are kept.
    if (spare_.size() < 8)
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

EntryWriter::EntryWriter(const StatusRecord& status, TargetFolder& target, bool replaceExisting,
                         const std::atomic<bool>& abortRequested, const RecordSink& sink, Pipe& pipe, int helpers)
    : status_(status), target_(target), replaceExisting_(replaceExisting), abort_(abortRequested), sink_(sink),
      pipe_(pipe)
{
    status_.entryIndex = 0;
    status_.entryName.clear();
    status_.doneBytes = 0;
    if (helpers > 0) {
        helpers_ = std::make_unique<FileWriters>(target_, helpers, abort_);
        target_.setBeforeClosing([this] { helpers_->waitIdle(); });
    }
}

EntryWriter::~EntryWriter()
{
    if (helpers_) {
        target_.setBeforeClosing({});
        helpers_.reset();
    }
    // Also after a failed or cancelled run: an incomplete file goes, the folders get their times
    // and permissions.
    file_.discard();
    target_.applyFolderFixes();
}

UnzipOutcome EntryWriter::run()
{
    try {
        std::deque<Command> commands;
        while (!outcome_) {
            if (commands.empty())
                pipe_.pop(&commands);
            Command command = std::move(commands.front());
            commands.pop_front();
            switch (command.kind) {
            case Command::Kind::Begin:
                begin(command);
                if (toHand_ && !outcome_) {
                    hand(command);
                } else if (command.whole && !outcome_) {
                    if (command.data.size > 0)
                        data(command);
                    if (!outcome_)
                        end(command);
                }
                break;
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
    file_.discard();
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
    // The files of earlier entries first: one of them may have ended the run already.
    settle();
    endNow(result, reason);
}

void EntryWriter::endNow(UnzipOutcome::Result result, const QString& reason)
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

void EntryWriter::abortEntry()
{
    // The incomplete file never gets its name; an old file of that name stays as it was.
    file_.discard();
    endRun(UnzipOutcome::Result::Aborted, cancelled());
}

void EntryWriter::skipEntry()
{
    // Its record comes after those of the entries before it.
    settle();
    file_.discard();
    ignoring_ = true;
    skipped_ = true;
    status_.entryDone = status_.entrySize;
    // A declared size, so held at the largest value rather than wrapped.
    status_.doneBytes =
        status_.entrySize > INT64_MAX - status_.doneBytes ? INT64_MAX : status_.doneBytes + status_.entrySize;
    report(RecordState::EntrySkipped, true);
}

void EntryWriter::begin(Command& command)
{
    toHand_ = false;
    // Only a whole file goes to the helpers; anything else may depend on what they are writing (a
    // link to one of their files, a folder in the place of one) and waits for them.
    const bool handable = helpers_ && command.whole && command.create && command.dataEnd == DataEnd::Complete &&
                          command.meta.type == EntryMeta::Type::File;
    if (!handable || overlapsHanded(command.meta.relativePath))
        settle();
    if (outcome_)
        return;
    status_.entryIndex = command.index;
    status_.entryName = command.name;
    status_.entrySize = std::max<int64_t>(command.declared, 0);
    status_.entryDone = 0;
    meta_ = std::move(command.meta);
    written_ = 0;
    checkCrc_ = command.checkCrc;
    expectedCrc_ = command.crc;
    crc_ = 0;
    crcNext_ = 0;
    crcBroken_ = false;
    ignoring_ = true;
    skipped_ = false;
    if (abort_.load()) {
        endRun(UnzipOutcome::Result::Aborted, cancelled());
        return;
    }
    if (!command.create)
        return;
    QString why;
    const std::string& relative = meta_.relativePath;
    if (meta_.type == EntryMeta::Type::Directory) {
        const timespec times[2] = {meta_.accessed, meta_.modified};
        if (!target_.makeFolder(relative, meta_.permissions, meta_.hasTime ? times : nullptr, &why))
            fail(why);
        return;
    }
    const int dir = target_.parentOf(relative, true, &why);
    if (dir < 0) {
        fail(why);
        return;
    }
    // Decided here, in archive order: an earlier entry of the same name may have just been written.
    if (!replaceExisting_ &&
        TargetFolder::existingAt(dir, TargetFolder::leafOf(relative)) != TargetFolder::Existing::Nothing) {
        skipEntry();
        return;
    }
    if (meta_.type != EntryMeta::Type::File) {
        switch (makeLink(target_, meta_, replaceExisting_, &why)) {
        case PendingFile::Commit::Written: break;
        case PendingFile::Commit::Existed: skipEntry(); return;
        case PendingFile::Commit::Failed: fail(why); return;
        }
        return;
    }
    if (handable) {
        toHand_ = true;
        handDir_ = dir;
        return;
    }
    if (!file_.create(target_, dir, relative, meta_.permissions, &why)) {
        fail(why);
        return;
    }
    ignoring_ = false;
    if (command.declared > 0 && !command.whole)
        report(RecordState::Extracting, false);
}

void EntryWriter::data(Command& command)
{
    if (checkCrc_ && !crcBroken_) {
        if (command.offset == crcNext_) {
            crc_ = crc32(crc_, {reinterpret_cast<const uint8_t*>(command.data.bytes.get()), command.data.size});
            crcNext_ += int64_t(command.data.size);
        } else {
            crcBroken_ = true;
        }
    }
    if (!ignoring_) {
        if (abort_.load()) {
            abortEntry();
            return;
        }
        QString why;
        if (!file_.write(command.data.bytes.get(), command.data.size, command.offset, &why)) {
            file_.discard();
            fail(why);
            return;
        }
        written_ = std::max<int64_t>(written_, command.offset + int64_t(command.data.size));
        status_.entryDone = written_;
        status_.doneBytes += int64_t(command.data.size);
        if (!command.whole)
            report(RecordState::Extracting, false);
    }
    pipe_.recycle(std::move(command.data));
}

void EntryWriter::end(Command& command)
{
    if (command.dataEnd == DataEnd::Complete && checkCrc_ && (crcBroken_ || crc_ != expectedCrc_)) {
        // A kept file's entry is checked too: damage fails the run whatever became of the entry.
        command.dataEnd = DataEnd::Corrupt;
        command.reason = checksumMismatch();
    }
    switch (command.dataEnd) {
    case DataEnd::Complete: {
        if (!file_.isOpen()) {
            // A folder, a link or nothing to create; a skipped entry has had its record.
            if (!skipped_) {
                status_.entryDone = status_.entrySize;
                report(RecordState::EntryDone, true);
            }
            return;
        }
        const timespec times[2] = {meta_.accessed, meta_.modified};
        QString why;
        switch (file_.commit(replaceExisting_, meta_.hasTime ? times : nullptr, &why)) {
        case PendingFile::Commit::Written:
            ++filesWritten_;
            status_.entryDone = status_.entrySize;
            report(RecordState::EntryDone, true);
            break;
        case PendingFile::Commit::Existed:
            // Taken meanwhile, by someone else: kept as the mode says.
            skipped_ = true;
            report(RecordState::EntrySkipped, true);
            break;
        case PendingFile::Commit::Failed: fail(why); return;
        }
        return;
    }
    case DataEnd::TooLong:
        file_.discard();
        fail(
            QStringLiteral("the entry's data is longer than the %1 bytes the archive declares").arg(status_.entrySize));
        return;
    case DataEnd::Corrupt:
        // Its incomplete file is dropped; a kept existing file is not the damaged one.
        file_.discard();
        fail(damagedEntry(command.reason));
        return;
    case DataEnd::Aborted: abortEntry(); return;
    }
}

void EntryWriter::stop(Command& command)
{
    // The last entry, if any is still being written, is a helper's.
    settle(false);
    if (outcome_)
        return;
    file_.discard();
    if (!command.name.isEmpty()) {
        status_.entryIndex = command.index;
        status_.entryName = command.name;
    }
    if (command.result == UnzipOutcome::Result::Finished) {
        // Written into a folder that is no longer the one chosen, the files are not where the user
        // will look for them.
        const QString gone = target_.gone();
        if (!gone.isEmpty()) {
            status_.entryName.clear();
            fail(gone);
            return;
        }
    }
    target_.applyFolderFixes();
    endRun(command.result, command.reason);
}

// The current entry, whole and checked as far as the writing side checks, to a helper.
void EntryWriter::hand(Command& command)
{
    toHand_ = false;
    const size_t size = command.data.size;
    if (checkCrc_ && crc32(0, {reinterpret_cast<const uint8_t*>(command.data.bytes.get()), size}) != expectedCrc_) {
        // Its bytes count after those of the files before it.
        settle();
        if (outcome_)
            return;
        status_.entryDone = int64_t(size);
        status_.doneBytes += int64_t(size);
        fail(damagedEntry(checksumMismatch()));
        return;
    }
    if (abort_.load()) {
        abortEntry();
        return;
    }
    if (helpers_->count() >= kHandedFiles || (helpers_->count() > 0 && helpers_->bytes() + size > kHandedBytes)) {
        // Full: the oldest result, and with it every other that is in already.
        for (bool wait = true; !outcome_; wait = false) {
            const std::unique_ptr<FileJob> job = helpers_->takeOldest(wait);
            if (!job)
                break;
            finish(*job);
        }
        if (outcome_)
            return;
    }
    auto job = std::make_unique<FileJob>();
    job->dir = handDir_;
    job->relative = meta_.relativePath;
    job->permissions = meta_.permissions;
    job->replace = replaceExisting_;
    job->hasTime = meta_.hasTime;
    job->times[0] = meta_.accessed;
    job->times[1] = meta_.modified;
    job->bytes = std::move(command.data.bytes);
    job->size = size;
    job->index = command.index;
    job->name = std::move(command.name);
    handed_.insert(caseFolded(job->relative));
    helpers_->add(std::move(job));
}

// Takes back every result from the helpers, in order, each with its record. With current, an
// entry begun but not handed to them is still the record's, unless one of them ended the run.
void EntryWriter::settle(bool current)
{
    if (!helpers_ || helpers_->count() == 0)
        return;
    const int index = status_.entryIndex;
    const QString name = status_.entryName;
    const int64_t size = status_.entrySize, done = status_.entryDone;
    while (const std::unique_ptr<FileJob> job = helpers_->takeOldest(true))
        finish(*job);
    if (current && !outcome_) {
        status_.entryIndex = index;
        status_.entryName = name;
        status_.entrySize = size;
        status_.entryDone = done;
    }
}

// One helper's result, as the entry's own commit would have had it.
void EntryWriter::finish(FileJob& job)
{
    handed_.erase(caseFolded(job.relative));
    if (job.result == FileJob::Result::Written) {
        ++filesWritten_;
        if (outcome_)
            outcome_->filesWritten = filesWritten_;
    }
    if (outcome_)
        return;
    status_.entryIndex = job.index;
    status_.entryName = job.name;
    status_.entrySize = int64_t(job.size);
    status_.entryDone = int64_t(job.size);
    status_.doneBytes += int64_t(job.size);
    switch (job.result) {
    case FileJob::Result::Written: report(RecordState::EntryDone, true); break;
    case FileJob::Result::Existed: report(RecordState::EntrySkipped, true); break;
    case FileJob::Result::Failed:
        // The files after it are not begun; those being written still count.
        helpers_->cancel();
        endNow(UnzipOutcome::Result::Failed, job.why);
        break;
    case FileJob::Result::Pending:
    case FileJob::Result::NotStarted: endNow(UnzipOutcome::Result::Aborted, cancelled()); break;
    }
}

bool EntryWriter::overlapsHanded(const std::string& relative) const
{
    if (handed_.empty())
        return false;
    const std::string folded = caseFolded(relative);
    for (size_t slash = folded.find('/'); slash != std::string::npos; slash = folded.find('/', slash + 1)) {
        if (handed_.count(folded.substr(0, slash)))
            return true;
    }
    return handed_.count(folded) > 0;
}

} // namespace tavimo::unziplib
