// Small files written by helper threads: see filewriters.h.
#include "unziplib/filewriters.h"

#include "unziplib/runsupport.h"

#include <QThread>

#include <algorithm>
#include <exception>

namespace tavimo::unziplib {

FileWriters::FileWriters(TargetFolder& target, int threads, const std::atomic<bool>& abortRequested)
    : target_(target), abort_(abortRequested)
{
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

FileWriters::~FileWriters()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancelled_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

int FileWriters::forThisMachine()
{
    // Past three the folders' own locks and the disk decide, not the helpers. The cores are those
    // the process may run on, which a pinned or confined process has fewer of than the machine.
    const int cores = QThread::idealThreadCount();
    return cores <= 2 ? 0 : std::min(3, cores - 1);
}

void FileWriters::add(std::unique_ptr<FileJob> job)
{
    {
        std::lock_guard lock(mutex_);
        bytes_ += job->size;
        ++undone_;
        todo_.push_back(job.get());
        order_.push_back(std::move(job));
        // A helper that is busy takes the job when it is done; only an idle one needs waking.
        if (idle_ == 0)
            return;
    }
    queued_.notify_one();
}

std::unique_ptr<FileJob> FileWriters::takeOldest(bool wait)
{
    std::unique_lock lock(mutex_);
    if (order_.empty() || (!wait && order_.front()->result == FileJob::Result::Pending))
        return nullptr;
    ++waiting_;
    done_.wait(lock, [&] { return order_.front()->result != FileJob::Result::Pending; });
    --waiting_;
    std::unique_ptr<FileJob> job = std::move(order_.front());
    order_.pop_front();
    bytes_ -= job->size;
    return job;
}

void FileWriters::waitIdle()
{
    std::unique_lock lock(mutex_);
    ++waiting_;
    done_.wait(lock, [&] { return undone_ == 0; });
    --waiting_;
}

void FileWriters::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (FileJob* job : todo_)
        job->result = FileJob::Result::NotStarted;
    undone_ -= todo_.size();
    todo_.clear();
    done_.notify_all();
}

FileJob::Result FileWriters::write(const FileJob& job, QString* why)
{
    // Nothing may leave the thread; what fails here fails the entry.
    try {
        PendingFile file;
        if (!file.create(target_, job.dir, job.relative, job.permissions, why) ||
            !file.write(job.bytes.get(), job.size, 0, why))
            return FileJob::Result::Failed;
        switch (file.commit(job.replace, job.hasTime ? job.times : nullptr, why)) {
        case PendingFile::Commit::Written: return FileJob::Result::Written;
        case PendingFile::Commit::Existed: return FileJob::Result::Existed;
        case PendingFile::Commit::Failed: break;
        }
    } catch (const std::exception& e) {
        try {
            *why = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
    }
    return FileJob::Result::Failed;
}

void FileWriters::work()
{
    const Utf8Thread utf8;
    std::unique_lock lock(mutex_);
    while (true) {
        ++idle_;
        queued_.wait(lock, [&] { return stopping_ || !todo_.empty(); });
        --idle_;
        if (todo_.empty())
            return;
        FileJob* job = todo_.front();
        todo_.pop_front();
        if (cancelled_ || abort_.load()) {
            // An abort asked for stops the files not begun; the writing side says why.
            job->result = FileJob::Result::NotStarted;
        } else {
            lock.unlock();
            QString why;
            const FileJob::Result result = write(*job, &why);
            lock.lock();
            job->why = std::move(why);
            job->result = result;
        }
        --undone_;
        // The writing side waits for the oldest job, or for all.
        if (waiting_ > 0 && (undone_ == 0 || order_.front().get() == job))
            done_.notify_all();
    }
}

} // namespace tavimo::unziplib
