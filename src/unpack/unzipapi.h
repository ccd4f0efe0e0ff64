// The extraction library as the extraction run calls it. The real one forwards to the library
// layer; tests hand in a recording stand-in.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

namespace tavimo::unpack {

// What the last run did, for the report after the progress window closes.
struct UnzipRunOutcome {
    enum class Result { Finished, Aborted, Failed } result = Result::Finished;
    QString entry;                   // the entry the failure concerns; may be empty
    QString reason;                  // the failure in words
    std::int64_t filesWritten = 0;   // files created or replaced
    bool directoryRecovered = false; // finished although the archive's directory was damaged
};

class UnzipApi {
public:
    virtual ~UnzipApi() = default;
    virtual std::int16_t addUNZIP_ArchiveName(const QString& archivePath) = 0;
    virtual std::int16_t addUNZIP_RestoreStructure(std::int16_t flag) = 0;
    virtual std::int16_t addUNZIP_ExtractTo(const QString& folder) = 0;
    virtual std::int16_t addUNZIP_Overwrite(std::int16_t mode) = 0;
    virtual std::int16_t addUNZIP_SetWindowHandle(QObject* statusTextBox) = 0;
    virtual std::int32_t addUNZIP() = 0;
    virtual void addUNZIP_Abort(std::int16_t flag) = 0;
    // Before a run: how many entries of the named archive would replace an existing file or link
    // in the named folder as the run writes them (exactly those the keep mode skips); 0 when the
    // folder does not exist yet, -1 when the archive cannot be read (the run will say why).
    virtual std::int64_t addUNZIP_CountExisting() { return 0; }
    virtual UnzipRunOutcome lastOutcome() = 0;
};

// The one over the library layer.
UnzipApi& realUnzip();

// Defined by a program that loads the layer's archive libraries only when the first extraction
// needs them: loads them, or says why it cannot. Where they are linked as usual, it is not
// defined, and there is nothing to load.
bool loadArchiveLibraries(QString& error);

} // namespace tavimo::unpack
