// The addUNZIP functions: the settings of the next run, and the run itself, carried out on a worker
// thread while the calling thread keeps handling its events in a nested loop.
#include "unziplib/addunzip.h"

#include "unziplib/extraction.h"
#include "unziplib/survey.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

using namespace tavimo::unziplib;

constexpr int kDeliveryIntervalMs = 10;

struct Session {
    std::mutex mutex; // settings and outcome; the flags are atomic
    ExtractionSettings settings;
    QPointer<QObject> handle;
    UnzipOutcome lastOutcome;
    std::atomic<bool> running{false};
    std::atomic<bool> abortRequested{false};
};

Session& session()
{
    static Session instance;
    return instance;
}

// Carries status records from the worker to the status object, on the thread that runs the call.
// The worker only queues records; that thread collects them on a short timer, so the worker never
// wakes it and its event queue never fills. While records wait, a progress record replaces the one
// before it, and the records that end an entry or the run are delivered in order; but no more than
// a few hundred wait at once: when the status object's thread falls behind, the newest replaces
// the last waiting one, so memory stays small however many entries an archive has. The run's last
// record is always delivered.
class StatusPoster {
public:
    explicit StatusPoster(QObject* handle) : handle_(handle)
    {
        const int index = handle ? handle->metaObject()->indexOfMethod("setText(QString)") : -1;
        if (handle && index < 0) {
            qWarning("addUNZIP: the status object %s has no invokable setText(QString); no status is shown",
                     handle->metaObject()->className());
            handle_ = nullptr;
        }
        if (index >= 0)
            setText_ = handle->metaObject()->method(index);
    }

    // Worker thread.
    void post(const QString& record, bool keep)
    {
        std::lock_guard lock(mutex_);
        if (!waiting_.empty() && (!tailKept_ || waiting_.size() >= kMaxWaiting))
            waiting_.back() = record;
        else
            waiting_.push_back(record);
        tailKept_ = keep;
    }

    // The calling thread.
    void deliver()
    {
        std::vector<QString> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(waiting_);
        }
        for (const QString& record : batch) {
            if (!handle_) // destroyed by its owner meanwhile
                return;
            setText_.invoke(handle_.data(), Qt::AutoConnection, Q_ARG(QString, record));
        }
    }

private:
    static constexpr size_t kMaxWaiting = 256;
    QPointer<QObject> handle_;
    QMetaMethod setText_;
    std::mutex mutex_;
    std::vector<QString> waiting_;
    bool tailKept_ = false;
};

int32_t resultCode(UnzipOutcome::Result result)
{
    switch (result) {
    case UnzipOutcome::Result::Finished: return kUnzipFinished;
    case UnzipOutcome::Result::Aborted: return kUnzipAborted;
    case UnzipOutcome::Result::Failed:
    case UnzipOutcome::Result::NotRun: break;
    }
    return kUnzipFailed;
}

UnzipOutcome failure(const QString& reason)
{
    UnzipOutcome outcome;
    outcome.result = UnzipOutcome::Result::Failed;
    outcome.reason = reason;
    return outcome;
}

UnzipOutcome runGuarded(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested,
                        const RecordSink& sink)
{
    // Nothing may escape the worker thread: it would end the program.
    try {
        return runExtraction(settings, abortRequested, sink);
    } catch (const std::bad_alloc&) {
        return failure(QStringLiteral("out of memory"));
    } catch (const std::exception& e) {
        return failure(QString::fromLocal8Bit(e.what()));
    }
}

// Runs work on a thread of its own while loop handles the calling thread's events, until it is
// done. The loop only ends early when the application is quitting: the work is then asked to stop
// and waited for.
void onWorker(QEventLoop& loop, std::atomic<bool>& abortRequested, const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    if (!done)
        abortRequested = true;
    worker.join();
}

} // namespace

int16_t addUNZIP_ArchiveName(const char* archivePath)
{
    if (!archivePath)
        return -1;
    Session& s = session();
    std::lock_guard lock(s.mutex);
    s.settings.archivePath = archivePath;
    return 0;
}

int16_t addUNZIP_RestoreStructure(int16_t flag)
{
    Session& s = session();
    std::lock_guard lock(s.mutex);
    s.settings.restoreStructure = flag != 0;
    return 0;
}

int16_t addUNZIP_ExtractTo(const char* folder)
{
    if (!folder)
        return -1;
    Session& s = session();
    std::lock_guard lock(s.mutex);
    s.settings.targetFolder = folder;
    return 0;
}

int16_t addUNZIP_Overwrite(int16_t mode)
{
    Session& s = session();
    std::lock_guard lock(s.mutex);
    s.settings.existingFiles = mode == kUnzipReplaceExisting ? ExtractionSettings::ExistingFiles::Replace
                                                             : ExtractionSettings::ExistingFiles::Keep;
    return 0;
}

int16_t addUNZIP_SetWindowHandle(UnzipWindowHandle handle)
{
    Session& s = session();
    std::lock_guard lock(s.mutex);
    s.handle = handle;
    return 0;
}

int32_t addUNZIP()
{
    Session& s = session();
    // A handler nested in a running call must not start a second run over the first one's state.
    if (s.running.exchange(true))
        return kUnzipBusy;
    s.abortRequested = false;

    ExtractionSettings settings;
    QPointer<QObject> handle;
    {
        std::lock_guard lock(s.mutex);
        settings = s.settings;
        handle = s.handle;
    }

    UnzipOutcome outcome;
    if (!QCoreApplication::instance()) {
        outcome = failure(QStringLiteral("the extraction needs a running Qt application"));
    } else {
        StatusPoster poster(handle);
        QEventLoop loop;
        // Often enough for any display; the caller's own timer re-reads the text between deliveries.
        QTimer delivery;
        QObject::connect(&delivery, &QTimer::timeout, [&poster] { poster.deliver(); });
        delivery.start(kDeliveryIntervalMs);
        onWorker(loop, s.abortRequested, [&] {
            outcome = runGuarded(settings, s.abortRequested,
                                 [&poster](const QString& record, bool keep) { poster.post(record, keep); });
        });
        delivery.stop();
        poster.deliver();
    }

    {
        std::lock_guard lock(s.mutex);
        s.lastOutcome = outcome;
    }
    s.running = false;
    return resultCode(outcome.result);
}

void addUNZIP_Abort(int16_t flag)
{
    Session& s = session();
    if (flag != 0 && s.running)
        s.abortRequested = true;
}

int64_t addUNZIP_CountExisting()
{
    Session& s = session();
    ExtractionSettings settings;
    {
        std::lock_guard lock(s.mutex);
        settings = s.settings;
    }
    auto answer = [](const ExistingCount& count) {
        if (count.aborted)
            return kUnzipCountAborted;
        if (count.partial)
            return kUnzipCountUnknown;
        return count.files < 0 ? kUnzipCountUnreadable : count.files;
    };
    const std::atomic<bool> never{false};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || s.running.exchange(true))
        return answer(countExisting(settings, never));
    s.abortRequested = false;
    ExistingCount count;
    {
        QEventLoop loop;
        onWorker(loop, s.abortRequested, [&] {
            try {
                count = countExisting(settings, s.abortRequested);
            } catch (const std::exception&) {
                count = {};
            }
        });
    }
    s.running = false;
    return answer(count);
}

UnzipOutcome addUNZIP_LastOutcome()
{
    Session& s = session();
    std::lock_guard lock(s.mutex);
    return s.lastOutcome;
}
