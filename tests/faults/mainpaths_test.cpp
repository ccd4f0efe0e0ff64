// The menu's main paths end to end on one fixture disc, with the real extraction and music
// layers: start-up, selecting, the info viewer, an extraction and the exit sequence. In the
// sanitizer build LeakSanitizer checks the process when it ends, so any allocation of ours that
// these paths lose fails this test.
#include "faultmenu.h"
#include "zipwriter.h"

#include "menu/viewnfofrm.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tavimo {
namespace {

using test::FaultMenu;

TEST(MainPaths, StartSelectViewExtractAndExitCleanly)
{
    FaultMenu menu(FaultMenu::Music::Real);
    menu.disc.write(QStringLiteral("MENUDATA/MUSIC.DAT"),
                    test::readFile(test::dataPath(QStringLiteral("music/tavimo-theme.mod"))));
    ASSERT_TRUE(test::writeZip(menu.archivePath(), {{QStringLiteral("Readme.txt"), "read me\r\n"},
                                                    {QStringLiteral("Data/"), {}},
                                                    {QStringLiteral("Data/table.bin"), QByteArray(100000, 'x')}}));

    menu::MainFrm& main = menu.start();
    EXPECT_TRUE(main.isVisible());
    EXPECT_GT(main.music().playbackHandle(), 0);

    menu.select(0);
    EXPECT_EQ(menu.forms->viewNfoFrm().Text1.text(), QStringLiteral("DEMO info"));
    menu.dialogs.onModal = [&](QWidget& window) {
        if (&window == &menu.forms->viewNfoFrm())
            menu.forms->viewNfoFrm().Ok2_Click();
    };
    main.infoCommand();
    menu.dialogs.onModal = nullptr;

    menu.extractInto(menu.target());
    EXPECT_EQ(test::readFile(QDir(menu.target()).filePath(QStringLiteral("Readme.txt"))), QByteArray("read me\r\n"));
    EXPECT_EQ(test::readFile(QDir(menu.target()).filePath(QStringLiteral("Data/table.bin"))).size(), 100000);

    menu.select(1);
    QTest::qWait(100); // the music plays on meanwhile
    EXPECT_TRUE(menu.dialogs.boxes.empty()) << menu.dialogs.boxes.front().text.toStdString();
    menu.exit();
    EXPECT_EQ(main.music().moduleHandle(), 0);
}

} // namespace
} // namespace tavimo
