// A disc in a temporary folder: the data folder with small generated bitmaps, a catalogue and a
// skin, plus stand-ins for the two libraries that record their calls in one log.
#pragma once

#include "music/backgroundmusic.h"
#include "skin/services.h"
#include "unpack/unzipapi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace tavimo::test {

// Records every call as "name(args)" into a shared log; loads succeed with handle 1 unless told.
class RecordingMidas final : public music::MidasApi {
public:
    explicit RecordingMidas(QStringList& log) : m_log(log) {}
    std::int32_t loadResult = 1;
    std::int32_t playResult = 1;

    bool MIDASstartup() override;
    bool MIDASinit() override;
    bool MIDASstartBackgroundPlay(std::int32_t rate) override;
    bool MIDASopenChannels(std::int32_t channels) override;
    bool MIDASsetAmplification(std::int32_t amplification) override;
    std::int32_t MIDASloadModule(const char* fileName) override;
    bool MIDASgetModuleInfo(std::int32_t module, MIDASmoduleInfo* info) override;
    bool MIDASsetOption(std::int32_t option, std::int32_t value) override;
    std::int32_t MIDASplayModule(std::int32_t module, std::int32_t loop) override;
    bool MIDASstopModule(std::int32_t playHandle) override;
    bool MIDASfreeModule(std::int32_t module) override;
    bool MIDAScloseChannels() override;
    bool MIDASstopBackgroundPlay() override;
    bool MIDASclose() override;

private:
    QStringList& m_log;
};

// Records every call; addUNZIP returns at once with `outcome` unless `onRun` is set, which runs
// inside the call (to tick, cancel or write status records).
class RecordingUnzip final : public unpack::UnzipApi {
public:
    explicit RecordingUnzip(QStringList& log) : m_log(log) {}
    unpack::UnzipRunOutcome outcome;
    std::function<void(QObject* statusTextBox)> onRun;
    QObject* statusTextBox = nullptr;

    std::int16_t addUNZIP_ArchiveName(const QString& archivePath) override;
    std::int16_t addUNZIP_RestoreStructure(std::int16_t flag) override;
    std::int16_t addUNZIP_ExtractTo(const QString& folder) override;
    std::int16_t addUNZIP_Overwrite(std::int16_t mode) override;
    std::int16_t addUNZIP_SetWindowHandle(QObject* handle) override;
    std::int32_t addUNZIP() override;
    void addUNZIP_Abort(std::int16_t flag) override;
    unpack::UnzipRunOutcome lastOutcome() override { return outcome; }

private:
    QStringList& m_log;
};

class FixtureDisc {
public:
    // Writes the 20 bitmaps (each a distinct solid colour), an empty skin file and a catalogue
    // with `catalogue` as its bytes.
    explicit FixtureDisc(const QByteArray& catalogue = "GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo\r\n");

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const; // under the root, native separators
    void write(const QString& relative, const QByteArray& bytes) const;
    void remove(const QString& relative) const;
    void setSkin(const QByteArray& skin) const { write(QStringLiteral("MENUDATA/GFX/MENUSKIN.INI"), skin); }

    // Services over the recording stand-ins, with the disc as program and current folder.
    Services services();

    // The solid colour of a generated bitmap, by its file name ("EXIT2.BMP").
    static QColor bitmapColour(const QString& file);
    static QSize bitmapSize(const QString& file);

    QStringList log;
    RecordingMidas midas{log};
    RecordingUnzip unzip{log};

private:
    QTemporaryDir m_dir;
};

} // namespace tavimo::test
