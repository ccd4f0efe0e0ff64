// A disc with the windows built over it for the unpacking tests: the base folder and a selected
// package in the main window, progress tracks of known widths, a target folder, and the dialog
// seam answering at once. The library is the recording stand-in unless the real layer is asked for.
#pragma once

#include "fixturedisc.h"
#include "testsupport.h"

#include "menu/mainfrm.h"
#include "platform/paths.h"
#include "startup/forms.h"
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"
#include "unpack/unzipapi.h"
#include "unpack/unzipfrm.h"

#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <memory>

namespace tavimo::test {

inline constexpr double kFirstTrack = 4500;  // twips: a 300-pixel bitmap
inline constexpr double kSecondTrack = 3000; // twips: a 200-pixel bitmap
inline const QString kPackage = QStringLiteral("PACKAGES\\DEMO.ZIP");

class UnpackDisc {
public:
    enum class Library { StandIn, Real };

    explicit UnpackDisc(Library library = Library::StandIn)
        : disc("PACKAGES\\DEMO.ZIP,PACKAGES\\DEMO.NFO,PACKAGES\\DEMO.BMP,Demo\r\n"),
          m_previousFolder(QDir::currentPath())
    {
        QDir::setCurrent(disc.root());
        Services services = disc.services();
        if (library == Library::Real)
            services.unzip = &unpack::realUnzip();
        forms = std::make_unique<Forms>(services);
        main().Text1.setText(platform::withTrailingSeparator(disc.root()));
        selectPackage(kPackage);
        QPixmap first(300, 15), second(200, 15);
        first.fill(Qt::darkGray);
        second.fill(Qt::darkGray);
        progress().Picture1.setPicture(first);
        progress().Picture2.setPicture(second);
        chooseFolder(target.path());
    }

    ~UnpackDisc()
    {
        forms.reset();
        QDir::setCurrent(m_previousFolder);
    }

    menu::MainFrm& main() { return forms->mainFrm(); }
    unpack::BrowseFrm& browser() { return forms->browseFrm(); }
    unpack::MakeDirFrm& makeDir() { return forms->makeDirFrm(); }
    unpack::UnzipFrm& progress() { return forms->unzipFrm(); }

    // The package the action command would unpack: the current item of the hidden list.
    void selectPackage(const QString& file)
    {
        main().List2.clear();
        main().List2.addItem(file);
        main().List2.setListIndex(0);
    }

    // Opens `folder` in the browser, as a double-click would.
    void chooseFolder(const QString& folder) { browser().Dir1.setPath(folder); }
    QString chosenFolder() { return browser().DirPathLabel.caption(); }

    QString archivePath() const { return disc.path(QStringLiteral("PACKAGES/DEMO.ZIP")); }

    // The calls that reached the extraction library, in order.
    QStringList unzipCalls() const
    {
        QStringList calls;
        for (const QString& call : disc.log) {
            if (call.startsWith(QLatin1String("addUNZIP")))
                calls << call;
        }
        return calls;
    }

    // Shows the browser modal over the main window, as the action command does, and runs
    // `whileOpen` inside that showing.
    void openBrowser(std::function<void()> whileOpen)
    {
        dialogs.onModal = [whileOpen](QWidget&) { whileOpen(); };
        browser().showModal();
        dialogs.onModal = nullptr;
    }

    DialogRecorder dialogs; // installed first, so it outlives every window
    FixtureDisc disc;
    QTemporaryDir target;
    std::unique_ptr<Forms> forms;

private:
    QString m_previousFolder;
};

} // namespace tavimo::test
