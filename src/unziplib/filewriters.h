// Small files written by a few helper threads of the writing side (entrywriter.h). Creating and
// naming a file costs the system tens of microseconds, nearly all of it outside any lock the
// folder holds, so a few files made at once are done in a fraction of the time one after another
// takes. The writing side still decides everything in archive order; the helpers only carry out
// whole files it has already checked, and it takes their results back in that order.
#pragma once

#include "unziplib/targetfolder.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavimo::unziplib {

struct FileJob {
    // What to write.
    int dir = -1; // the folder's descriptor, kept open by the caller until the job is done
    std::string relative;
    mode_t permissions = 0644;
    bool replace = false;
    bool hasTime = false;
    timespec times[2]{};
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    // The entry, for its record.
    int index = 0;
    QString name;
    // How it went: NotStarted when the helpers were stopped (cancel, abort) before it.
    enum class Result { Pending, Written, Existed, Failed, NotStarted };
    Result result = Result::Pending;
    QString why;
};

class FileWriters {
public:
    // threads helpers write into target; none are started while none are asked for.
    FileWriters(TargetFolder& target, int threads, const std::atomic<bool>& abortRequested);
    ~FileWriters();
    FileWriters(const FileWriters&) = delete;
    FileWriters& operator=(const FileWriters&) = delete;

    // How many helpers the machine gives a run: none where the writing side would only share its
    // cores with them.
    static int forThisMachine();

    void add(std::unique_ptr<FileJob> job);
    // Jobs given and not taken back.
    size_t count() const { return order_.size(); }
    size_t bytes() const { return bytes_; }
    // The oldest job, once it is done (with wait, else only when it is done already); null when
    // there is none.
    std::unique_ptr<FileJob> takeOldest(bool wait);
    // Waits until every job given is done (their results stay to be taken).
    void waitIdle();
    // Jobs not started yet are left undone (NotStarted).
    void cancel();

private:
    void work();
    FileJob::Result write(const FileJob& job, QString* why);

    TargetFolder& target_;
    const std::atomic<bool>& abort_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable done_;
    std::deque<FileJob*> todo_;
    std::deque<std::unique_ptr<FileJob>> order_; // every job not taken back, oldest first
    size_t bytes_ = 0;
    size_t undone_ = 0;
    int idle_ = 0;    // helpers waiting for a job
    int waiting_ = 0; // the writing side, waiting for a result
    bool stopping_ = false;
    bool cancelled_ = false;
    std::vector<std::thread> threads_;
};

} // namespace tavimo::unziplib
