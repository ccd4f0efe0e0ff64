// Start-up: the order in which the windows come into being, and the failures that end it.
#include "fixturedisc.h"
#include "testsupport.h"

#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "platform/paths.h"
#include "startup/forms.h"
#include "startup/module1.h"
#include "unpack/browsefrm.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tavimo {
namespace {

const QString kSep = QDir::separator();

bool anyWindowVisible(const Forms& forms)
{
    for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm, FormId::MakeDirFrm,
                      FormId::UnzipFrm}) {
        if (auto* w = forms.existing(id); w && w->isVisible())
            return true;
    }
    return false;
}

TEST(StartupTest, WindowsComeIntoBeingInTheObservableOrder)
{
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    disc.setSkin("maintitle=Skinned\r\n");
    Forms forms(disc.services());
    const QString base = disc.root() + kSep;

    QStringList events;
    forms.setCreationObserver([&](FormId id) {
        menu::MainFrm& main = *static_cast<menu::MainFrm*>(forms.existing(FormId::MainFrm));
        switch (id) {
        case FormId::MainFrm:
            // The load step has run: music first, then the catalogue; no base folder yet.
            events << QStringLiteral("main: music=%1 titles=%2 base=%3")
                          .arg(disc.log.value(0), QString::number(main.List1.listCount()), main.Text1.text());
            break;
        case FormId::InitFrm: events << QStringLiteral("init: base=%1").arg(main.Text1.text() == base); break;
        case FormId::BrowseFrm: {
            auto& browser = *static_cast<unpack::BrowseFrm*>(forms.existing(FormId::BrowseFrm));
            const bool initHasBitmap = !forms.existing(FormId::InitFrm)->background().isNull();
            events << QStringLiteral("browse: folder=%1 row1done=%2 skin=%3")
                          .arg(browser.DirPathLabel.caption(), QString::number(initHasBitmap), main.Titlebar.caption());
            break;
        }
        case FormId::ViewNfoFrm: events << QStringLiteral("viewer"); break;
        case FormId::MakeDirFrm: events << QStringLiteral("makedir"); break;
        case FormId::UnzipFrm: events << QStringLiteral("unzip: skin=%1").arg(main.Titlebar.caption()); break;
        }
    });

    startup::Main(forms);

    const QStringList expected = {
        QStringLiteral("main: music=MIDASstartup() titles=1 base=Text1"),
        QStringLiteral("init: base=1"),
        // The browser's load step opens the home folder.
        QStringLiteral("browse: folder=%1/ row1done=1 skin=Titlebar(0)").arg(QDir(QDir::homePath()).canonicalPath()),
        QStringLiteral("viewer"),
        QStringLiteral("makedir"),
        QStringLiteral("unzip: skin=Titlebar(0)"),
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(forms.mainFrm().Titlebar.caption(), QStringLiteral("Skinned"));
    EXPECT_TRUE(forms.mainFrm().isVisible());
    EXPECT_EQ(forms.mainFrm().List1.listCount(), 1);
    // Every target shows the bitmap of its own file: the fixture's files differ in colour, so a
    // swapped or missing row shows up as the wrong colour or no picture.
    struct Target {
        FormId form;
        const char* control; // "" for the window's background
        const char* file;
    };
    const Target targets[] = {
        {FormId::InitFrm, "", "MESSAGES.BMP"},           {FormId::BrowseFrm, "", "BROWSER.BMP"},
        {FormId::BrowseFrm, "Cancel1", "CANCEL1.BMP"},   {FormId::BrowseFrm, "Cancel2", "CANCEL2.BMP"},
        {FormId::BrowseFrm, "Ok1", "OK1.BMP"},           {FormId::BrowseFrm, "Ok2", "OK2.BMP"},
        {FormId::BrowseFrm, "MakeDir1", "MAKEDIR1.BMP"}, {FormId::BrowseFrm, "Makedir2", "MAKEDIR2.BMP"},
        {FormId::ViewNfoFrm, "", "VIEWER.BMP"},          {FormId::ViewNfoFrm, "Ok1", "OK1.BMP"},
        {FormId::ViewNfoFrm, "Ok2", "OK2.BMP"},          {FormId::MainFrm, "", "MAIN.BMP"},
        {FormId::MainFrm, "Exit1", "EXIT1.BMP"},         {FormId::MainFrm, "Exit2", "EXIT2.BMP"},
        {FormId::MainFrm, "Info1", "INFO1.BMP"},         {FormId::MainFrm, "Info2", "INFO2.BMP"},
        {FormId::MainFrm, "Unpack1", "UNPACK1.BMP"},     {FormId::MainFrm, "Unpack2", "UNPACK2.BMP"},
        {FormId::MakeDirFrm, "", "MAKEDIR.BMP"},         {FormId::MakeDirFrm, "Cancel1", "CANCEL1.BMP"},
        {FormId::MakeDirFrm, "Cancel2", "CANCEL2.BMP"},  {FormId::MakeDirFrm, "Ok1", "OK1.BMP"},
        {FormId::MakeDirFrm, "Ok2", "OK2.BMP"},          {FormId::UnzipFrm, "", "UNZIP.BMP"},
        {FormId::UnzipFrm, "Cancel1", "CANCEL1.BMP"},    {FormId::UnzipFrm, "Cancel2", "CANCEL2.BMP"},
        {FormId::UnzipFrm, "Picture1", "PROGRESS1.BMP"}, {FormId::UnzipFrm, "Picture2", "PROGRESS1.BMP"},
        {FormId::UnzipFrm, "Picture3", "PROGRESS2.BMP"}, {FormId::UnzipFrm, "Picture4", "PROGRESS2.BMP"},
    };
    for (const Target& t : targets) {
        windowkit::SkinWindow& window = forms.form(t.form);
        QPixmap shown;
        if (!*t.control) {
            shown = window.background();
        } else {
            windowkit::Control* control = window.control(QString::fromLatin1(t.control));
            ASSERT_NE(control, nullptr) << t.control;
            if (auto* image = dynamic_cast<windowkit::Image*>(control))
                shown = image->picture();
            else if (auto* box = dynamic_cast<windowkit::PictureBox*>(control))
                shown = box->picture();
        }
        const QString file = QString::fromLatin1(t.file);
        ASSERT_FALSE(shown.isNull()) << t.control << " of form " << int(t.form);
        EXPECT_EQ(shown.size(), test::FixtureDisc::bitmapSize(file)) << t.control << " " << t.file;
        EXPECT_EQ(shown.toImage().pixelColor(0, 0), test::FixtureDisc::bitmapColour(file))
            << t.control << " " << t.file;
    }
    EXPECT_EQ(static_cast<windowkit::Control&>(forms.mainFrm().Exit2).width(),
              15.0 * test::FixtureDisc::bitmapSize(QStringLiteral("EXIT2.BMP")).width());
    // The recording music layer starts without fault, so no box may appear.
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().title.toStdString();
}

// Building the widgets ahead runs no load step and brings no window into being: no music call,
// no catalogue, no browser folder; each window arrives, once, when it is first asked for.
TEST(StartupTest, HiddenWindowsBuiltAheadComeIntoBeingOnlyWhenAskedFor)
{
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    Forms forms(disc.services());
    QList<FormId> arrived;
    forms.setCreationObserver([&](FormId id) { arrived << id; });

    forms.buildHidden();
    EXPECT_TRUE(disc.log.isEmpty()) << disc.log.join(u' ').toStdString();
    EXPECT_TRUE(arrived.isEmpty());
    for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm, FormId::MakeDirFrm,
                      FormId::UnzipFrm})
        EXPECT_EQ(forms.existing(id), nullptr) << int(id);

    // The new-folder window's owner, the browser, and its owner, the main window, arrive first.
    unpack::BrowseFrm& browser = forms.browseFrm();
    forms.makeDirFrm();
    EXPECT_EQ(arrived, (QList<FormId>{FormId::MainFrm, FormId::BrowseFrm, FormId::MakeDirFrm}));
    EXPECT_EQ(disc.log.value(0), QStringLiteral("MIDASstartup()"));
    EXPECT_EQ(forms.mainFrm().List1.listCount(), 1);
    EXPECT_FALSE(browser.DirPathLabel.caption().isEmpty());
    EXPECT_EQ(forms.existing(FormId::BrowseFrm), &browser);

    forms.buildHidden();
    forms.browseFrm();
    EXPECT_EQ(arrived.size(), 3);
}

// The budget goes to the declared sizes in table order before any file without one is decoded;
// a file that does not fit is refused and a later, smaller one may still fit.
TEST(StartupTest, BitmapBudgetIsSharedOutFromTheDeclaredSizes)
{
    using K = startup::BitmapShare::Kind;
    struct Case {
        const char* what;
        std::vector<QSize> sizes;
        std::vector<std::pair<K, qint64>> shares;
        qint64 unsizedBudget;
    };
    const Case cases[] = {
        {"all fit", {{10, 5}, {5, 5}}, {{K::Granted, 50}, {K::Granted, 25}}, 25},
        {"exactly the budget", {{10, 10}}, {{K::Granted, 100}}, 0},
        {"refused, then a smaller one fits",
         {{8, 10}, {5, 5}, {4, 5}},
         {{K::Granted, 80}, {K::Refused, 25}, {K::Granted, 20}},
         0},
        {"a file without a size waits for the sized ones",
         {QSize(), {10, 10}},
         {{K::Unsized, 0}, {K::Granted, 100}},
         0},
        {"only unsized files", {QSize(), QSize()}, {{K::Unsized, 0}, {K::Unsized, 0}}, 100},
    };
    for (const Case& c : cases) {
        const startup::BitmapBudgetPlan plan = startup::planBitmapBudget(c.sizes, 100);
        ASSERT_EQ(plan.shares.size(), c.shares.size()) << c.what;
        for (size_t i = 0; i < c.shares.size(); ++i) {
            EXPECT_EQ(plan.shares[i].kind, c.shares[i].first) << c.what << " #" << i;
            EXPECT_EQ(plan.shares[i].pixels, c.shares[i].second) << c.what << " #" << i;
        }
        EXPECT_EQ(plan.unsizedBudget, c.unsizedBudget) << c.what;
    }
}

TEST(StartupTest, BaseFolderEndsInOneSeparator)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/media/disc"), QStringLiteral("/media/disc/")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("/media/disc/"), QStringLiteral("/media/disc/")},
    };
    for (const auto& [folder, base] : cases) {
        test::DialogRecorder dialogs;
        test::FixtureDisc disc;
        Services services = disc.services();
        services.programFolder = QDir::toNativeSeparators(folder);
        Forms forms(services);
        // The skin file is looked for under the base folder, which is elsewhere here; the fatal
        // message that follows is not this test's concern.
        try {
            startup::Main(forms);
        } catch (const platform::ProgramEnded&) {
        }
        EXPECT_EQ(forms.mainFrm().Text1.text(), QDir::toNativeSeparators(base));
    }
}

TEST(StartupTest, DataFilesComeFromTheCurrentFolderAndTheSkinFromTheProgramFolder)
{
    test::DialogRecorder dialogs;
    test::FixtureDisc current; // catalogue, bitmaps, music
    test::FixtureDisc program; // skin and packages
    current.setSkin("maintitle=from the current folder\r\n");
    program.setSkin("maintitle=from the program folder\r\n");
    program.write(QStringLiteral("MENUDATA/MENUDATA.INI"), "X.ZIP,X.NFO,X.BMP,Program folder title\r\n");
    current.write(QStringLiteral("MENUDATA/MENUDATA.INI"), "Y.ZIP,Y.NFO,Y.BMP,Current folder title\r\n");
    Services services = current.services();
    services.programFolder = program.root();
    Forms forms(services);
    startup::Main(forms);
    EXPECT_EQ(forms.mainFrm().Titlebar.caption(), QStringLiteral("from the program folder"));
    EXPECT_EQ(forms.mainFrm().List1.listItem(0), QStringLiteral("Current folder title"));
}

TEST(StartupTest, MissingBitmapEndsTheProgramBeforeAnyWindowIsShown)
{
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    disc.remove(QStringLiteral("MENUDATA/GFX/UNPACK2.BMP"));
    Forms forms(disc.services());
    try {
        startup::Main(forms);
        FAIL() << "start-up went on without a bitmap";
    } catch (const platform::ProgramEnded& end) {
        EXPECT_NE(end.code, 0);
    }
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_TRUE(dialogs.boxes.back().text.contains(QStringLiteral("MENUDATA\\GFX\\UNPACK2.BMP")));
    EXPECT_FALSE(anyWindowVisible(forms));
}

TEST(StartupTest, BitmapNamesAreFoundWhateverTheirCaseOnDisc)
{
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    const QString gfx = disc.path(QStringLiteral("MENUDATA/GFX"));
    ASSERT_TRUE(QFile::rename(gfx + kSep + QStringLiteral("MAIN.BMP"), gfx + kSep + QStringLiteral("main.bmp")));
    ASSERT_TRUE(QDir().rename(gfx, disc.path(QStringLiteral("MENUDATA/gfx"))));
    Forms forms(disc.services());
    startup::Main(forms);
    EXPECT_FALSE(forms.mainFrm().background().isNull());
}

TEST(StartupTest, MissingSkinFileOrBadSkinValueEndsTheProgram)
{
    struct Case {
        const char* skin; // nullptr: no skin file at all
        const char* mustMention;
    };
    const Case cases[] = {
        {nullptr, "MENUSKIN.INI"},
        {"font=Arial\r\nforecolor=&HFFFFFF\r\n", "line 2"},
        {"fontsize=\r\n", "line 1"},
    };
    for (const Case& c : cases) {
        test::DialogRecorder dialogs;
        test::FixtureDisc disc;
        if (c.skin)
            disc.setSkin(c.skin);
        else
            disc.remove(QStringLiteral("MENUDATA/GFX/MENUSKIN.INI"));
        Forms forms(disc.services());
        EXPECT_THROW(startup::Main(forms), platform::ProgramEnded) << c.mustMention;
        ASSERT_FALSE(dialogs.boxes.empty());
        EXPECT_TRUE(dialogs.boxes.back().text.contains(QLatin1String(c.mustMention)))
            << dialogs.boxes.back().text.toStdString();
        EXPECT_FALSE(anyWindowVisible(forms));
    }
}

TEST(StartupTest, MusicBoxComesBeforeTheCatalogueBoxAndNoWindowAppears)
{
    test::DialogRecorder dialogs;
    test::FixtureDisc disc;
    disc.midas.loadResult = 0;
    disc.remove(QStringLiteral("MENUDATA/MENUDATA.INI"));
    Forms forms(disc.services());
    EXPECT_THROW(startup::Main(forms), platform::ProgramEnded);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Music Init Error!"));
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("The MENUDATA.INI file in not setup correctly."));
    EXPECT_EQ(forms.existing(FormId::InitFrm), nullptr) << "the catalogue ends start-up before any bitmap";
    EXPECT_FALSE(anyWindowVisible(forms));
    for (const auto& box : dialogs.boxes)
        EXPECT_TRUE(box.visibleWindows.isEmpty()) << box.title.toStdString();
}

} // namespace
} // namespace tavimo
