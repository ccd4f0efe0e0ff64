// A started menu for the fault tests: the real start-up over a fixture disc, the real extraction
// layer (and, when asked, the real music layer), the dialog seam answering at once, and a
// workspace whose only content is the folder the user extracts into.
#pragma once

#include "fixturedisc.h"
#include "menudisc.h"
#include "testsupport.h"

#include "menu/mainfrm.h"
#include "music/backgroundmusic.h"
#include "startup/forms.h"
#include "startup/module1.h"
#include "unpack/browsefrm.h"
#include "unpack/unzipapi.h"
#include "unpack/unzipfrm.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace tavimo::test {

inline constexpr char kFaultCatalogue[] = "PACKAGES\\DEMO.ZIP,PACKAGES\\DEMO.NFO,PACKAGES\\DEMO.BMP,Demo\r\n"
                                          "PACKAGES\\GOOD.ZIP,PACKAGES\\GOOD.NFO,PACKAGES\\GOOD.BMP,Good\r\n";

class FaultMenu {
public:
    enum class Music { StandIn, Real };

    explicit FaultMenu(Music music = Music::StandIn) : disc(kFaultCatalogue), m_previousFolder(QDir::currentPath())
    {
        disc.setSkin("unpackbutton=Unpack\r\nsetupbutton=Setup\r\n");
        for (const char* name : {"DEMO", "GOOD"}) {
            const QString base = QStringLiteral("PACKAGES/") + QLatin1String(name);
            disc.write(base + QStringLiteral(".NFO"), QByteArray(name) + " info");
            disc.write(base + QStringLiteral(".BMP"), pictureBytes(QSize(40, 30), Qt::darkCyan));
        }
        QDir::setCurrent(disc.root());
        m_services = disc.services();
        m_services.unzip = &unpack::realUnzip();
        if (music == Music::Real)
            m_services.midas = &music::realMidas();
        QDir(workspace.path()).mkpath(QStringLiteral("target"));
    }

    ~FaultMenu()
    {
        if (forms && !m_musicStopped)
            forms->mainFrm().music().stop(); // the real music layer is one per process
        forms.reset();
        QDir::setCurrent(m_previousFolder);
    }

    // Start-up as the program runs it: load step, bitmaps, skin, main window shown.
    menu::MainFrm& start()
    {
        forms = std::make_unique<Forms>(m_services);
        startup::Main(*forms);
        return forms->mainFrm();
    }

    menu::MainFrm& main() { return forms->mainFrm(); }
    unpack::UnzipFrm& progress() { return forms->unzipFrm(); }
    void select(int index) { main().List1.setListIndex(index); }

    // The exit command, as the exit button runs it; the recorder's end of the program is caught.
    void exit()
    {
        try {
            main().exitCommand();
        } catch (const platform::ProgramEnded&) {
        }
        m_musicStopped = true;
    }

    QString target() const { return QDir(workspace.path()).filePath(QStringLiteral("target")); }
    QString archivePath() const { return disc.path(QStringLiteral("PACKAGES/DEMO.ZIP")); }

    // The action command on the selected package, with `folder` opened and confirmed in the
    // browser as the user would. Records whether the progress window was still up when the
    // first box came.
    void extractInto(const QString& folder)
    {
        dialogs.onModal = [this, folder](QWidget& window) {
            if (&window != &forms->browseFrm())
                return;
            forms->browseFrm().Dir1.setPath(folder);
            forms->browseFrm().Ok2_Click();
        };
        dialogs.onCritical = [this](const DialogRecorder::Box&) {
            if (dialogs.boxes.size() == 1)
                progressShownAtBox = progress().isVisible() || progress().Timer1.interval() != 0;
        };
        main().actionCommand();
        dialogs.onModal = nullptr;
        dialogs.onCritical = nullptr;
    }

    // Everything in the workspace but the target folder: must stay empty.
    QStringList besideTarget() const
    {
        QStringList names =
            QDir(workspace.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral("target"));
        return names;
    }

    DialogRecorder dialogs; // installed first, so it outlives every window
    RecordingLauncher launcher;
    FixtureDisc disc;
    QTemporaryDir workspace;
    std::unique_ptr<Forms> forms;
    bool progressShownAtBox = false;

private:
    Services m_services;
    QString m_previousFolder;
    bool m_musicStopped = false;
};

} // namespace tavimo::test
