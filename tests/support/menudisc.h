// A loaded menu over a fixture disc: the windows built on the disc's folders, the main window's
// load step run, the base folder and the two action captions in place, and the dialog seam and
// the program launcher answering at once.
#pragma once

#include "fixturedisc.h"
#include "testsupport.h"

#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "menu/viewnfofrm.h"
#include "platform/paths.h"
#include "platform/programs.h"
#include "startup/forms.h"

#include <QBuffer>
#include <QImage>

#include <memory>
#include <vector>

namespace tavimo::test {

// Records the programs the menu asks to start; starts none unless told to pass them on.
class RecordingLauncher final : public platform::ProgramLauncher {
public:
    struct Start {
        QString path;
        QString workingFolder;
    };

    RecordingLauncher() { platform::setProgramLauncher(this); }
    ~RecordingLauncher() override { platform::setProgramLauncher(nullptr); }

    bool start(const QString& path, const QString& workingFolder, QString& error) override
    {
        starts.push_back({path, workingFolder});
        if (!passOn)
            return true;
        platform::setProgramLauncher(nullptr);
        const bool ok = platform::programLauncher().start(path, workingFolder, error);
        platform::setProgramLauncher(this);
        return ok;
    }

    std::vector<Start> starts;
    bool passOn = false; // hand the start to the real launcher after recording it
};

inline QByteArray pictureBytes(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class MenuDisc {
public:
    explicit MenuDisc(const QByteArray& catalogue) : disc(catalogue) {}

    // Builds the windows and runs the main window's load step (music, catalogue), then puts
    // the base folder and the captions where start-up and the skin would.
    menu::MainFrm& load(const QString& setupCaption = QStringLiteral("Setup"),
                        const QString& unpackCaption = QStringLiteral("Unpack"))
    {
        forms = std::make_unique<Forms>(disc.services());
        menu::MainFrm& main = forms->mainFrm();
        main.Text1.setText(baseFolder());
        main.SetupButTxt.setText(setupCaption);
        main.UnpackButTxt.setText(unpackCaption);
        main.UnpackLabel.setCaption(unpackCaption);
        return main;
    }

    QString baseFolder() const { return platform::withTrailingSeparator(disc.root()); }
    menu::MainFrm& main() { return forms->mainFrm(); }
    menu::ViewNfoFrm& viewer() { return forms->viewNfoFrm(); }
    menu::InitFrm& message() { return forms->initFrm(); }

    void select(int index) { main().List1.setListIndex(index); }

    DialogRecorder dialogs; // installed first, so it outlives every window
    RecordingLauncher launcher;
    FixtureDisc disc;
    std::unique_ptr<Forms> forms;
};

} // namespace tavimo::test
