// The six real windows for skin tests, over library stand-ins that do nothing, in a temporary
// disc folder with a catalogue, and with every message box answered at once.
#pragma once

#include "music/backgroundmusic.h"
#include "startup/forms.h"
#include "support/testsupport.h"
#include "unpack/unzipapi.h"
#include "windowkit/skinwindow.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tavimo::test {

// Every call succeeds; the module loads as handle 1.
class QuietMidas final : public music::MidasApi {
public:
    bool MIDASstartup() override { return true; }
    bool MIDASinit() override { return true; }
    bool MIDASstartBackgroundPlay(int32_t) override { return true; }
    bool MIDASopenChannels(int32_t) override { return true; }
    bool MIDASsetAmplification(int32_t) override { return true; }
    int32_t MIDASloadModule(const char*) override { return 1; }
    bool MIDASgetModuleInfo(int32_t, MIDASmoduleInfo*) override { return true; }
    bool MIDASsetOption(int32_t, int32_t) override { return true; }
    int32_t MIDASplayModule(int32_t, int32_t) override { return 1; }
    bool MIDASstopModule(int32_t) override { return true; }
    bool MIDASfreeModule(int32_t) override { return true; }
    bool MIDAScloseChannels() override { return true; }
    bool MIDASstopBackgroundPlay() override { return true; }
    bool MIDASclose() override { return true; }
};

class QuietUnzip final : public unpack::UnzipApi {
public:
    std::int16_t addUNZIP_ArchiveName(const QString&) override { return 0; }
    std::int16_t addUNZIP_RestoreStructure(std::int16_t) override { return 0; }
    std::int16_t addUNZIP_ExtractTo(const QString&) override { return 0; }
    std::int16_t addUNZIP_Overwrite(std::int16_t) override { return 0; }
    std::int16_t addUNZIP_SetWindowHandle(QObject*) override { return 0; }
    std::int32_t addUNZIP() override { return 0; }
    void addUNZIP_Abort(std::int16_t) override {}
    unpack::UnzipRunOutcome lastOutcome() override { return {}; }
};

class SkinForms {
public:
    // Creates all six windows, as start-up has them before it reads the skin file.
    SkinForms();
    ~SkinForms();

    Forms& forms() { return *m_forms; }
    windowkit::SkinWindow& form(FormId id) { return m_forms->form(id); }
    windowkit::Control& control(FormId id, const char* name, int index = -1);

    // Applies each line in turn, as start-up does with the skin file.
    void apply(const QStringList& lines);

    DialogRecorder dialogs;

private:
    QTemporaryDir m_dir;
    QuietMidas m_midas;
    QuietUnzip m_unzip;
    std::unique_ptr<Forms> m_forms;
};

} // namespace tavimo::test
