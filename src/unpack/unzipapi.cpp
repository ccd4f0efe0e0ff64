// The extraction run's calls, forwarded to the extraction layer.
#include "unpack/unzipapi.h"

#include "unpack/statusinbox.h"

#include "unziplib/addunzip.h"

namespace tavimo::unpack {

// A reference that stays null where no definition is linked.
[[gnu::weak]] bool loadArchiveLibraries(QString& error);

namespace {

class LayerUnzip final : public UnzipApi {
public:
    // Paths cross to the layer as UTF-8 on every system; it copies them, so the temporaries may go.
    std::int16_t addUNZIP_ArchiveName(const QString& archivePath) override
    {
        return ::addUNZIP_ArchiveName(archivePath.toUtf8().constData());
    }
    std::int16_t addUNZIP_RestoreStructure(std::int16_t flag) override { return ::addUNZIP_RestoreStructure(flag); }
    std::int16_t addUNZIP_ExtractTo(const QString& folder) override
    {
        return ::addUNZIP_ExtractTo(folder.toUtf8().constData());
    }
    std::int16_t addUNZIP_Overwrite(std::int16_t mode) override { return ::addUNZIP_Overwrite(mode); }
    // The records reach the text box through the inbox, which spares the box all but the newest.
    std::int16_t addUNZIP_SetWindowHandle(QObject* statusTextBox) override
    {
        m_inbox.setBox(statusTextBox);
        return ::addUNZIP_SetWindowHandle(statusTextBox ? &m_inbox : nullptr);
    }
    std::int32_t addUNZIP() override
    {
        // Without its libraries the run fails before it begins, and says so like any failure.
        m_loadError.clear();
        if (!librariesLoaded(m_loadError)) {
            m_lastResult = kUnzipFailed;
            return m_lastResult;
        }
        m_lastResult = ::addUNZIP();
        // The run's last record is in the box when the call returns.
        m_inbox.flush();
        return m_lastResult;
    }
    void addUNZIP_Abort(std::int16_t flag) override { ::addUNZIP_Abort(flag); }
    std::int64_t addUNZIP_CountExisting() override
    {
        // An archive that cannot be read counts -1; the run then says why.
        QString error;
        if (!librariesLoaded(error))
            return -1;
        return ::addUNZIP_CountExisting();
    }

    UnzipRunOutcome lastOutcome() override
    {
        UnzipRunOutcome outcome;
        if (m_lastResult == kUnzipBusy) {
            // The layer refused the call and kept the outcome of the run before.
            outcome.result = UnzipRunOutcome::Result::Failed;
            outcome.reason = QStringLiteral("another extraction was still in progress");
            return outcome;
        }
        if (!m_loadError.isEmpty()) {
            outcome.result = UnzipRunOutcome::Result::Failed;
            outcome.reason = m_loadError;
            return outcome;
        }
        const UnzipOutcome layer = ::addUNZIP_LastOutcome();
        switch (layer.result) {
        case UnzipOutcome::Result::NotRun:
        case UnzipOutcome::Result::Finished: outcome.result = UnzipRunOutcome::Result::Finished; break;
        case UnzipOutcome::Result::Aborted: outcome.result = UnzipRunOutcome::Result::Aborted; break;
        case UnzipOutcome::Result::Failed: outcome.result = UnzipRunOutcome::Result::Failed; break;
        }
        outcome.entry = layer.entry;
        outcome.reason = layer.reason;
        outcome.filesWritten = layer.filesWritten;
        outcome.directoryRecovered = layer.directoryRecovered;
        return outcome;
    }

private:
    static bool librariesLoaded(QString& error) { return !&loadArchiveLibraries || loadArchiveLibraries(error); }

    std::int32_t m_lastResult = kUnzipFinished;
    StatusInbox m_inbox;
    QString m_loadError;
};

} // namespace

UnzipApi& realUnzip()
{
    static LayerUnzip instance;
    return instance;
}

} // namespace tavimo::unpack
