// The quiet stand-ins for the two libraries (startup/quietlibs.h) and a disc of real windows over
// them, shared by tests, benchmarks and fuzz targets that need real windows but no sound and no
// archive.
#pragma once

#include "music/backgroundmusic.h"
#include "startup/forms.h"
#include "startup/quietlibs.h"
#include "unpack/unzipapi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tavimo::test {

using startup::QuietMidas;
using startup::QuietUnzip;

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
        for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm, FormId::MakeDirFrm,
                          FormId::UnzipFrm})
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
