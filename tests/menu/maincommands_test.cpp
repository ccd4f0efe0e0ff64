// The main window's load step (catalogue), selection step and its info, action and exit
// commands, over a fixture disc in a temporary folder.
#include "casename.h"
#include "menudisc.h"

#include "menu/catalogue.h"
#include "startup/module1.h"
#include "unpack/browsefrm.h"
#include "unpack/unzipfrm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tavimo::menu {
namespace {

using test::PrintTo;

using test::MenuDisc;

const QByteArray kOneEntry = "GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo\r\n";

// ---- The catalogue error ---------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    const char* catalogue; // nullptr: no catalogue in the current folder
    bool currentFolderElsewhere;
    const char* title;
};

class CatalogueError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CatalogueError, EndsTheProgramBeforeAnyWindowIsShown)
{
    const ErrorCase& c = GetParam();
    MenuDisc menu(c.catalogue ? QByteArray(c.catalogue) : QByteArray());
    if (!c.catalogue)
        menu.disc.remove(QStringLiteral("MENUDATA/MENUDATA.INI"));
    Services services = menu.disc.services();
    QTemporaryDir elsewhere;
    if (c.currentFolderElsewhere)
        services.currentFolder = elsewhere.path(); // the program folder still has its catalogue
    Forms forms(services);

    try {
        forms.mainFrm();
        FAIL() << "the program went on";
    } catch (const platform::ProgramEnded& ended) {
        EXPECT_NE(ended.code, 0);
    }
    ASSERT_EQ(menu.dialogs.boxes.size(), 1u);
    EXPECT_EQ(menu.dialogs.boxes[0].title, QString::fromLatin1(c.title));
    EXPECT_EQ(menu.dialogs.boxes[0].text, QStringLiteral("The MENUDATA.INI file in not setup correctly."));
    // The window under construction is gone once the program ends, so look at the screen as it
    // was when the box appeared.
    EXPECT_TRUE(menu.dialogs.boxes[0].visibleWindows.isEmpty())
        << menu.dialogs.boxes[0].visibleWindows.join(u' ').toStdString();
    // The music was started and is left to end with the program, not stopped.
    EXPECT_TRUE(menu.disc.log.contains(QStringLiteral("MIDASinit()")));
    EXPECT_FALSE(menu.disc.log.contains(QStringLiteral("MIDASclose()")));
}

INSTANTIATE_TEST_SUITE_P(
    Menu, CatalogueError,
    ::testing::Values(ErrorCase{"missing_file", nullptr, false, kFileNotFound},
                      ErrorCase{"current_folder_without_catalogue", "A,B,C,D\r\n", true, kFileNotFound},
                      ErrorCase{"file_ends_mid_entry", "A1,B1,C1,D1\r\nA2,B2\r\n", false, kInputPastEnd}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---- Loading ---------------------------------------------------------------------------------

TEST(MenuLoad, FillsTheListsOfALargeCatalogueWithNothingSelected)
{
    const QString longTitle(1000, QLatin1Char('T'));
    QByteArray catalogue;
    for (int i = 0; i < 10000; ++i)
        catalogue += QStringLiteral("P%1.ZIP,P%1.NFO,P%1.BMP,Title %1\r\n").arg(i).toLatin1();
    catalogue += "LONG.ZIP,LONG.NFO,LONG.BMP," + longTitle.toLatin1() + "\r\n";
    catalogue += "CAFE.ZIP,CAFE.NFO,CAFE.BMP,Caf\xE9 \x80\r\n"; // Windows-1252
    MenuDisc menu(catalogue);
    MainFrm& main = menu.load();

    ASSERT_EQ(main.List1.listCount(), 10002);
    EXPECT_EQ(main.List2.listCount(), 10002);
    EXPECT_EQ(main.List3.listCount(), 10002);
    EXPECT_EQ(main.List4.listCount(), 10002);
    EXPECT_EQ(main.List1.listItem(9999), QStringLiteral("Title 9999"));
    EXPECT_EQ(main.List4.listItem(9999), QStringLiteral("P9999.BMP"));
    EXPECT_EQ(main.List1.listItem(10000), longTitle);
    EXPECT_EQ(main.List1.listItem(10001), QStringLiteral("Caf\u00E9 \u20AC"));
    for (ListBox* list : {&main.List1, &main.List2, &main.List3, &main.List4})
        EXPECT_EQ(list->listIndex(), -1);
    EXPECT_TRUE(menu.dialogs.boxes.empty());
}

// Start-up shows the main window and gives it the focus; that must not select a title.
TEST(MenuLoad, StartupLeavesTheDesignTimeState)
{
    MenuDisc menu("A1.ZIP,A1.NFO,A1.BMP,First\r\nA2.ZIP,A2.NFO,A2.BMP,Second\r\n");
    menu.disc.write(QStringLiteral("A1.NFO"), "first info");
    menu.disc.write(QStringLiteral("A2.NFO"), "second info");
    for (const char* picture : {"A1.BMP", "A2.BMP"})
        menu.disc.write(QString::fromLatin1(picture), test::pictureBytes({8, 8}, Qt::red));
    menu.forms = std::make_unique<Forms>(menu.disc.services());
    startup::Main(*menu.forms);
    // The focus comes a moment after the window is shown; what it might select is looked at
    // once it has landed, however long a busy machine takes.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QWidget* focused = QApplication::focusWidget();
            return menu.main().isActiveWindow() && focused && focused->window() == &menu.main();
        },
        10000))
        << "the main window did not take the focus";

    EXPECT_TRUE(menu.main().isVisible());
    EXPECT_EQ(menu.main().List1.listIndex(), -1);
    EXPECT_EQ(menu.main().List2.listIndex(), -1);
    EXPECT_EQ(menu.viewer().Text1.text(), QStringLiteral("Text1\n"));
    EXPECT_TRUE(menu.main().Picture1.picture().isNull());
    EXPECT_EQ(menu.main().UnpackLabel.caption(), QStringLiteral("UnpackLabel(0)"));
    EXPECT_TRUE(menu.dialogs.boxes.empty());

    // The user selects with the keyboard and with the mouse.
    ListBox& list = menu.main().List1;
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(menu.viewer().Text1.text(), QStringLiteral("first info"));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_EQ(menu.main().List4.listIndex(), 1);
    EXPECT_EQ(menu.viewer().Text1.text(), QStringLiteral("second info"));
    EXPECT_TRUE(menu.dialogs.boxes.empty());
}

// ---- Selection and the action command --------------------------------------------------------

struct ActionCase {
    const char* name;
    const char* package;
    const char* setupCaption;
    const char* unpackCaption;
    bool opensBrowser; // else the package is started as a program
};

class SelectionAndAction : public ::testing::TestWithParam<ActionCase> {};

TEST_P(SelectionAndAction, CaptionDecidesBetweenBrowserAndProgram)
{
    const ActionCase& c = GetParam();
    MenuDisc menu(QByteArray("OTHER.EXE,INFO.NFO,PIC.BMP,Other\r\n") + c.package + ",INFO.NFO,PIC.BMP,Package\r\n");
    menu.disc.write(QStringLiteral("INFO.NFO"), "info");
    menu.disc.write(QStringLiteral("PIC.BMP"), test::pictureBytes({8, 8}, Qt::red));
    MainFrm& main = menu.load(QString::fromLatin1(c.setupCaption), QString::fromLatin1(c.unpackCaption));

    menu.select(1);
    EXPECT_EQ(main.List2.listIndex(), 1);
    EXPECT_EQ(main.List3.listIndex(), 1);
    EXPECT_EQ(main.List4.listIndex(), 1);
    const QString expected = QString::fromLatin1(c.opensBrowser ? c.unpackCaption : c.setupCaption);
    EXPECT_EQ(main.UnpackLabel[0].caption(), expected);
    EXPECT_EQ(main.UnpackLabel[1].caption(), expected);

    main.UnpackLabel_Click(1);
    if (c.opensBrowser) {
        ASSERT_EQ(menu.dialogs.modals.size(), 1u);
        EXPECT_EQ(menu.dialogs.modals[0], static_cast<QWidget*>(&menu.forms->browseFrm()));
        EXPECT_TRUE(menu.launcher.starts.empty());
    } else {
        EXPECT_TRUE(menu.dialogs.modals.empty());
        const QString executing =
            QStringLiteral("Executing ") + menu.baseFolder() + QString::fromLatin1(c.package).replace(u'\\', u'/');
        EXPECT_TRUE(menu.message().isVisible());
        EXPECT_EQ(menu.message().Label1[0].caption(), executing);
        EXPECT_EQ(menu.message().Label1[1].caption(), executing);
        ASSERT_EQ(menu.launcher.starts.size(), 1u);
        EXPECT_EQ(menu.launcher.starts[0].path,
                  platform::resolvePath(menu.baseFolder(), QString::fromLatin1(c.package)));
        EXPECT_EQ(menu.launcher.starts[0].workingFolder, menu.disc.services().currentFolder);
    }
    EXPECT_TRUE(menu.dialogs.boxes.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Menu, SelectionAndAction, ::testing::Values(
    ActionCase{"zip_archive",            "GAMES\\DEMO.ZIP",  "Setup", "Unpack", true},
    ActionCase{"lower_case_zip",         "games\\demo.zip",  "Setup", "Unpack", true},
    ActionCase{"zip_without_a_dot",      "GAMES\\DEMOZIP",   "Setup", "Unpack", true},
    ActionCase{"setup_program",          "TOOLS\\SETUP.EXE", "Setup", "Unpack", false},
    ActionCase{"blank_after_zip",        "GAMES\\DEMO.ZIP ", "Setup", "Unpack", false},
    ActionCase{"equal_captions_start_archives", "GAMES\\DEMO.ZIP", "Go", "Go", false},
    // The captions are told apart exactly: a difference of letter case alone is a difference.
    ActionCase{"captions_differing_in_case", "GAMES\\DEMO.ZIP", "Install", "INSTALL", true},
    ActionCase{"program_with_case_captions", "TOOLS\\SETUP.EXE", "Install", "INSTALL", false}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

TEST(MenuCommands, ActionAndInfoDoNothingWithoutSelection)
{
    MenuDisc menu(kOneEntry);
    MainFrm& main = menu.load();
    main.Exit2.setVisible(true);

    main.UnpackLabel_Click(0);
    main.Unpack2_Click();
    main.InfoLabel_Click(1);
    main.actionCommand();

    EXPECT_FALSE(main.Exit2.visible()); // only the highlights were reset
    EXPECT_TRUE(menu.dialogs.modals.empty());
    EXPECT_TRUE(menu.dialogs.boxes.empty());
    EXPECT_TRUE(menu.launcher.starts.empty());
    EXPECT_EQ(menu.forms->existing(FormId::InitFrm) ? menu.message().isVisible() : false, false);
}

TEST(MenuCommands, InfoCommandShowsTheViewerOverTheMainWindow)
{
    MenuDisc menu(kOneEntry);
    menu.disc.write(QStringLiteral("GAMES/DEMO.NFO"), "Demo info");
    menu.disc.write(QStringLiteral("GAMES/DEMO.BMP"), test::pictureBytes({8, 8}, Qt::red));
    MainFrm& main = menu.load();
    menu.select(0);

    QString shown;
    menu.dialogs.onModal = [&](QWidget& window) {
        EXPECT_EQ(window.parentWidget(), static_cast<QWidget*>(&main));
        shown = menu.viewer().Text1.text();
    };
    main.InfoLabel_Click(0);
    ASSERT_EQ(menu.dialogs.modals.size(), 1u);
    EXPECT_EQ(menu.dialogs.modals[0], static_cast<QWidget*>(&menu.viewer()));
    EXPECT_EQ(shown, QStringLiteral("Demo info"));

    // Busy: the info command stays inert.
    menu.forms->unzipFrm().Timer1.setInterval(1);
    main.InfoLabel_Click(0);
    main.Info2_Click();
    menu.forms->unzipFrm().Timer1.setInterval(0);
    EXPECT_EQ(menu.dialogs.modals.size(), 1u);
}

// ---- A program that cannot be started --------------------------------------------------------

struct MissingCase {
    const char* name;
    const char* package;      // as the catalogue writes it
    const char* existingFile; // written under the disc (not executable), or nullptr
    const char* title;
    const char* text; // followed by the catalogue's name
};

constexpr char kNotFoundText[] = "Can't find the file: ";

class MissingProgram : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingProgram, NamesTheCataloguesOwnNameAndGoesOn)
{
    const MissingCase& c = GetParam();
    MenuDisc menu(QByteArray(c.package) + ",INFO.NFO,PIC.BMP,Package\r\n");
    menu.disc.write(QStringLiteral("INFO.NFO"), "info");
    menu.disc.write(QStringLiteral("PIC.BMP"), test::pictureBytes({8, 8}, Qt::red));
    if (c.existingFile)
        menu.disc.write(QString::fromLatin1(c.existingFile), "not a program");
    menu.launcher.passOn = true;
    MainFrm& main = menu.load();
    menu.select(0);

    EXPECT_NO_THROW(main.Unpack2_Click());
    ASSERT_EQ(menu.dialogs.boxes.size(), 1u);
    EXPECT_EQ(menu.dialogs.boxes[0].title, QString::fromLatin1(c.title));
    EXPECT_EQ(menu.dialogs.boxes[0].text, QString::fromLatin1(c.text) + QString::fromLatin1(c.package));
    EXPECT_EQ(menu.message().Label1[0].caption(),
              QStringLiteral("Executing ") + menu.baseFolder() + QString::fromLatin1(c.package).replace(u'\\', u'/'));
    EXPECT_EQ(main.List1.listIndex(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Menu, MissingProgram, ::testing::Values(
    MissingCase{"missing_file",          "TOOLS\\SETUP.EXE",     nullptr,             "File not found", kNotFoundText},
    MissingCase{"drive_letter_path",     "C:\\TOOLS\\SETUP.EXE", nullptr,             "File not found", kNotFoundText},
    MissingCase{"absolute_path_is_joined", "/bin/sh",            nullptr,             "File not found", kNotFoundText},
    MissingCase{"parent_folder",         "..\\MISSING\\SETUP.EXE", nullptr,           "File not found", kNotFoundText},
    // Title and text agree: the file is there, it is just no program.
    MissingCase{"not_a_program",         "TOOLS\\README.TXT",    "TOOLS/README.TXT",  "Not an executable program",
                "Not an executable program (no execute permission, no \"#!\" line): "}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// A real start: a shell script whose name holds blanks and shell characters runs, without a
// shell reading its name, in the current folder of the process.
TEST(MenuCommands, StartsTheProgramDetachedInTheCurrentFolder)
{
    const char package[] = "TOOLS\\My Setup $(touch injected);.sh";
    MenuDisc menu(QByteArray(package) + ",INFO.NFO,PIC.BMP,Package\r\n");
    menu.disc.write(QStringLiteral("INFO.NFO"), "info");
    menu.disc.write(QStringLiteral("PIC.BMP"), test::pictureBytes({8, 8}, Qt::red));
    const QString script = menu.disc.path(QStringLiteral("TOOLS/My Setup $(touch injected);.sh"));
    menu.disc.write(QStringLiteral("TOOLS/My Setup $(touch injected);.sh"),
                    test::readFile(test::dataPath(QStringLiteral("menu/marker.sh"))));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    menu.launcher.passOn = true;
    MainFrm& main = menu.load();
    menu.select(0);

    main.UnpackLabel_Click(0);
    EXPECT_TRUE(menu.dialogs.boxes.empty());

    const QString marker = menu.disc.path(QStringLiteral("started.marker"));
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(marker) && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(marker)) << "the program did not run";
    const QString ranIn = QString::fromLocal8Bit(test::readFile(marker)).trimmed();
    EXPECT_EQ(QFileInfo(ranIn).canonicalFilePath(), QFileInfo(menu.disc.root()).canonicalFilePath());
    EXPECT_FALSE(QFileInfo::exists(menu.disc.path(QStringLiteral("injected"))));
}

// ---- An info or picture file that cannot be read ---------------------------------------------

struct UnreadableCase {
    const char* name;
    const char* info;    // file contents; nullptr: missing; "<dir>": a folder of that name
    const char* picture; // likewise; "<bmp>": a valid picture
    int boxes;
};

class UnreadableFile : public ::testing::TestWithParam<UnreadableCase> {};

void place(test::FixtureDisc& disc, const QString& name, const char* contents)
{
    if (!contents)
        return;
    if (QByteArray(contents) == "<dir>")
        QDir().mkpath(disc.path(name));
    else if (QByteArray(contents) == "<bmp>")
        disc.write(name, test::pictureBytes({8, 8}, Qt::blue));
    else
        disc.write(name, contents);
}

TEST_P(UnreadableFile, IsReportedAndLeftEmptyAndTheMenuGoesOn)
{
    const UnreadableCase& c = GetParam();
    MenuDisc menu("GOOD.EXE,GOOD.NFO,GOOD.BMP,Good\r\nBAD.ZIP,BAD.NFO,BAD.BMP,Bad\r\n");
    menu.disc.write(QStringLiteral("GOOD.NFO"), "good info");
    menu.disc.write(QStringLiteral("GOOD.BMP"), test::pictureBytes({8, 8}, Qt::red));
    place(menu.disc, QStringLiteral("BAD.NFO"), c.info);
    place(menu.disc, QStringLiteral("BAD.BMP"), c.picture);
    MainFrm& main = menu.load();
    menu.select(0);
    ASSERT_TRUE(menu.dialogs.boxes.empty());

    EXPECT_NO_THROW(menu.select(1));

    EXPECT_EQ(main.UnpackLabel.caption(), QStringLiteral("Unpack"));
    ASSERT_EQ(static_cast<int>(menu.dialogs.boxes.size()), c.boxes);
    for (const auto& box : menu.dialogs.boxes) {
        EXPECT_FALSE(box.title.isEmpty());
        EXPECT_TRUE(box.text.contains(box.title)) << box.text.toStdString(); // says why
        EXPECT_TRUE(box.text.contains(menu.baseFolder() + QStringLiteral("BAD."))) << box.text.toStdString();
    }
    const bool infoReadable = c.info && QByteArray(c.info) != "<dir>";
    EXPECT_EQ(menu.viewer().Text1.text(), infoReadable ? QString::fromLatin1(c.info) : QString());
    EXPECT_EQ(main.Picture1.picture().isNull(), QByteArray(c.picture ? c.picture : "") != "<bmp>");

    // The menu goes on: the other package still selects cleanly.
    menu.select(0);
    EXPECT_EQ(menu.viewer().Text1.text(), QStringLiteral("good info"));
    EXPECT_FALSE(main.Picture1.picture().isNull());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Menu, UnreadableFile, ::testing::Values(
    UnreadableCase{"missing_info",            nullptr,     "<bmp>",          1},
    UnreadableCase{"info_is_a_folder",        "<dir>",     "<bmp>",          1},
    UnreadableCase{"missing_picture",         "bad info",  nullptr,          1},
    UnreadableCase{"picture_is_no_picture",   "bad info",  "not a bitmap",   1},
    UnreadableCase{"both_missing",            nullptr,     nullptr,          2}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// ---- The exit command ------------------------------------------------------------------------

struct ExitCase {
    const char* name;
    void (*run)(MainFrm&);
};

class ExitCommand : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitCommand, AbortsStopsTheMusicAndEndsUnlessBusy)
{
    MenuDisc menu(kOneEntry);
    MainFrm& main = menu.load();

    // Busy: nothing happens and the music goes on.
    menu.forms->unzipFrm().Timer1.setInterval(1);
    menu.disc.log.clear();
    EXPECT_NO_THROW(GetParam().run(main));
    EXPECT_TRUE(menu.disc.log.isEmpty()) << menu.disc.log.join(QLatin1Char(' ')).toStdString();
    menu.forms->unzipFrm().Timer1.setInterval(0);

    try {
        GetParam().run(main);
        FAIL() << "the program went on";
    } catch (const platform::ProgramEnded& ended) {
        EXPECT_EQ(ended.code, 0);
    }
    EXPECT_EQ(menu.disc.log, QStringList({"addUNZIP_Abort(-1)", "MIDASstopModule(1)", "MIDASfreeModule(1)",
                                          "MIDAScloseChannels()", "MIDASstopBackgroundPlay()", "MIDASclose()"}));
    EXPECT_TRUE(main.List1.listIndex() == -1); // no selection is needed
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Menu, ExitCommand, ::testing::Values(
    ExitCase{"exit_image",       [](MainFrm& m) { m.Exit2_Click(); }},
    ExitCase{"exit_face_label",  [](MainFrm& m) { m.Exitlabel_Click(0); }},
    ExitCase{"exit_shadow_label", [](MainFrm& m) { m.Exitlabel_Click(1); }},
    ExitCase{"close_keystroke",  [](MainFrm& m) { m.close(); }}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

} // namespace
} // namespace tavimo::menu
