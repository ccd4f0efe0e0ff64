// Stand-ins for the two libraries that play nothing and write nothing: every call succeeds and a
// module loads as handle 1. Shared by tests, benchmarks and fuzz targets that need real windows
// but no sound and no archive.
#pragma once

#include "music/backgroundmusic.h"
#include "startup/forms.h"
#include "unpack/unzipapi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tavimo::test {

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

// The six real windows over the quiet stand-ins, on a disc folder with a one-entry catalogue,
// all touched as start-up has them before the skin file is read. Install the dialog seam
// before constructing one; valid() is false when the disc folder could not be written.
class QuietForms {
public:
    QuietForms()
    {
        if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("MENUDATA")))
            return;
        QFile catalogue(m_dir.filePath(QStringLiteral("MENUDATA/MENUDATA.INI")));
        if (!catalogue.open(QIODevice::WriteOnly))
            return;
        catalogue.write("GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo\r\n");
        catalogue.close();
        Services services;
        services.midas = &m_midas;
        services.unzip = &m_unzip;
        services.programFolder = m_dir.path();
        services.currentFolder = m_dir.path();
        m_forms = std::make_unique<Forms>(services);
        for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm,
                          FormId::MakeDirFrm, FormId::UnzipFrm})
            m_forms->form(id);
    }

    bool valid() const { return m_forms != nullptr; }
    Forms& forms() { return *m_forms; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QuietMidas m_midas;
    QuietUnzip m_unzip;
    std::unique_ptr<Forms> m_forms;
};

} // namespace tavimo::test
