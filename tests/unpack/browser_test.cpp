// The folder browser and the new-folder window: the load step, opening folders, drive errors,
// making folders and what happens when a folder cannot be made.
#include "unpackdisc.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace tavimo {
namespace {

using test::UnpackDisc;

const QString kSep = QDir::separator();

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QListWidgetItem* itemFor(const windowkit::DirList& list, const QString& folder)
{
    for (int i = 0; i < list.count(); ++i) {
        if (windowkit::DirList::itemFolder(list.item(i)) == native(folder))
            return list.item(i);
    }
    return nullptr;
}

// Restores HOME however the test ends.
class HomeScope {
public:
    explicit HomeScope(const QByteArray& home) : m_saved(qgetenv("HOME")), m_had(qEnvironmentVariableIsSet("HOME"))
    {
        qputenv("HOME", home);
    }
    ~HomeScope()
    {
        if (m_had)
            qputenv("HOME", m_saved);
        else
            qunsetenv("HOME");
    }

private:
    QByteArray m_saved;
    bool m_had;
};

// The root folder is no place an ordinary user can write to: the browser opens in the home
// folder, on its file system, and falls back to the root only without a home.
TEST(BrowserTest, LoadStepOpensTheHomeFolderOnItsFileSystem)
{
    UnpackDisc d; // the process's current folder is the disc, not the home folder
    const QString home = QDir(d.target.path()).canonicalPath() + QStringLiteral("/Home Of User");
    ASSERT_TRUE(QDir().mkpath(home));
    const HomeScope scope(QFile::encodeName(home));
    Forms forms(d.disc.services());
    unpack::BrowseFrm& browser = forms.browseFrm();
    EXPECT_EQ(browser.Drive1.drive(), native(QStorageInfo(home).rootPath()));
    EXPECT_EQ(browser.Drive1.itemData(0).toString(), kSep); // the list itself is as before
    EXPECT_EQ(browser.Dir1.path(), native(home));
    EXPECT_EQ(browser.DirPathLabel[0].caption(), native(home) + kSep);
    EXPECT_EQ(browser.DirPathLabel[1].caption(), native(home) + kSep);
    EXPECT_TRUE(browser.Dir1.visible());
}

// The folder icons are looked up only once the list is shown; whatever the list was filled with
// before, and what it is filled with afterwards, shows the open folder above the closed ones.
TEST(BrowserTest, FolderIconsAreThereWhenTheListShows)
{
    UnpackDisc d;
    QDir().mkpath(QDir(d.target.path()).filePath(QStringLiteral("Sub")));
    unpack::BrowseFrm& b = d.browser();
    b.Dir1.setPath(d.target.path()); // filled while hidden
    const QImage open = b.Dir1.style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16).toImage();
    const QImage closed = b.Dir1.style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16).toImage();
    ASSERT_NE(open, closed);
    auto expectIcons = [&](const char* when) {
        ASSERT_GT(b.Dir1.count(), 1) << when;
        for (int i = 0; i < b.Dir1.count(); ++i) {
            const QString folder = windowkit::DirList::itemFolder(b.Dir1.item(i));
            const bool opened = native(d.target.path()).startsWith(folder) || folder == native(QDir::rootPath());
            EXPECT_EQ(b.Dir1.item(i)->icon().pixmap(16).toImage(), opened ? open : closed)
                << when << ": " << folder.toStdString();
        }
    };
    b.show();
    expectIcons("shown");
    b.Dir1.refresh(); // filled while shown
    expectIcons("filled again");
}

TEST(BrowserTest, LoadStepOpensTheRootWithoutAHomeFolder)
{
    UnpackDisc d;
    for (const QByteArray& home :
         {QByteArray(), QFile::encodeName(d.target.path()) + "/no such home", QByteArray("/")}) {
        const HomeScope scope(home);
        Forms forms(d.disc.services());
        unpack::BrowseFrm& browser = forms.browseFrm();
        EXPECT_EQ(browser.Drive1.drive(), kSep) << home.constData();
        EXPECT_EQ(browser.Dir1.path(), kSep) << home.constData();
        EXPECT_EQ(browser.DirPathLabel[0].caption(), kSep) << home.constData();
    }
}

// The drive list's pop-up is a window of its own: it wears the skin's list colours and font too,
// not the toolkit's white list.
TEST(BrowserTest, DriveListPopUpWearsTheSkin)
{
    UnpackDisc d;
    windowkit::DriveList& drives = d.browser().Drive1;
    drives.setForeColor(0x00F0DEC4); // BBGGRR
    drives.setBackColor(0x00120906);
    drives.setFontName(QStringLiteral("DejaVu Sans Mono"));
    drives.setFontSize(14);
    drives.setFontBold(true);
    QAbstractItemView* popup = drives.view();
    for (QWidget* w : {static_cast<QWidget*>(popup), popup->viewport()}) {
        EXPECT_EQ(w->palette().color(QPalette::Text), QColor(0xC4, 0xDE, 0xF0));
        EXPECT_EQ(w->palette().color(QPalette::Base), QColor(0x06, 0x09, 0x12));
    }
    EXPECT_EQ(popup->font().family(), drives.font().family());
    EXPECT_EQ(popup->font().pointSizeF(), 14);
    EXPECT_TRUE(popup->font().bold());
    // The container around the list shows no other colour at its edges.
    EXPECT_EQ(popup->parentWidget()->palette().color(QPalette::Window), QColor(0x06, 0x09, 0x12));
}

TEST(BrowserTest, OpeningAFolderMakesItTheChosenFolderInItsOwnCase)
{
    UnpackDisc d;
    const QString games = QDir(d.target.path()).filePath(QStringLiteral("Games"));
    QDir().mkpath(games + QStringLiteral("/Sub"));
    QDir().mkpath(QDir(d.target.path()).filePath(QStringLiteral("GAMES"))); // another folder here
    unpack::BrowseFrm& b = d.browser();
    b.show();
    d.chooseFolder(d.target.path());
    ASSERT_EQ(d.chosenFolder(), native(d.target.path()) + kSep);

    // Enter opens the picked subfolder.
    QListWidgetItem* item = itemFor(b.Dir1, games);
    ASSERT_NE(item, nullptr);
    b.Dir1.setCurrentItem(item);
    QTest::keyClick(&b.Dir1, Qt::Key_Return);
    EXPECT_EQ(b.Dir1.path(), native(games));
    EXPECT_EQ(b.DirPathLabel[0].caption(), native(games) + kSep);
    EXPECT_EQ(b.DirPathLabel[1].caption(), native(games) + kSep);

    // A double-click opens one, an ancestor included.
    item = itemFor(b.Dir1, games + QStringLiteral("/Sub"));
    ASSERT_NE(item, nullptr);
    b.Dir1.scrollToItem(item);
    const QPoint at(4, b.Dir1.visualItemRect(item).center().y());
    // The system delivers a click, then the double-click.
    QTest::mouseClick(b.Dir1.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(b.Dir1.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(d.chosenFolder(), native(games + QStringLiteral("/Sub")) + kSep);

    // Backspace goes up one level; the list holds the ancestors, then the subfolders.
    QTest::keyClick(&b.Dir1, Qt::Key_Backspace);
    EXPECT_EQ(d.chosenFolder(), native(games) + kSep);
    EXPECT_NE(itemFor(b.Dir1, QDir::rootPath()), nullptr);
    EXPECT_NE(itemFor(b.Dir1, d.target.path()), nullptr);
    EXPECT_EQ(windowkit::DirList::itemFolder(b.Dir1.currentItem()), native(games));
    EXPECT_EQ(windowkit::DirList::itemFolder(b.Dir1.item(b.Dir1.count() - 1)), native(games + QStringLiteral("/Sub")));
}

TEST(BrowserTest, RemovedFolderMovesTheListUp)
{
    UnpackDisc d;
    const QString gone = QDir(d.target.path()).filePath(QStringLiteral("Gone"));
    QDir().mkpath(gone);
    d.chooseFolder(gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.chosenFolder() == native(d.target.path()) + kSep; }, 5000));
}

TEST(BrowserTest, DriveErrorHidesTheListAndDisarmsOkAndNewFolder)
{
    UnpackDisc d;
    const QString unmounted = native(QDir(d.target.path()).filePath(QStringLiteral("media")));
    unpack::BrowseFrm& b = d.browser();
    b.Drive1.setVolumeSource([&] { return QStringList{QDir::rootPath(), unmounted}; });
    test::writeFile(d.archivePath(), "zip");

    d.openBrowser([&] {
        emit b.Drive1.activated(b.Drive1.findData(unmounted));
        EXPECT_EQ(b.Drive1.drive(), unmounted);
        EXPECT_FALSE(b.Dir1.visible());
        const QString error = b.DirPathLabel[0].caption();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.startsWith(kSep)) << error.toStdString();
        EXPECT_EQ(b.DirPathLabel[1].caption(), error);

        b.Ok2_Click();
        b.Makedir2_Click();
        EXPECT_TRUE(b.isVisible());
        EXPECT_EQ(d.dialogs.modals.size(), 1u);
        EXPECT_TRUE(d.unzipCalls().isEmpty());

        // A ready drive brings the list back.
        emit b.Drive1.activated(b.Drive1.findData(kSep));
        EXPECT_TRUE(b.Dir1.visible());
        EXPECT_EQ(b.DirPathLabel[0].caption(), kSep);
    });
}

// The drive list answers the arrow keys as it answers the pointer: the chosen drive changes at
// once, and with it the folder list.
TEST(BrowserTest, ArrowKeysChooseTheDrive)
{
    UnpackDisc d;
    const QString unmounted = native(QDir(d.target.path()).filePath(QStringLiteral("media")));
    unpack::BrowseFrm& b = d.browser();
    b.Drive1.setVolumeSource([&] { return QStringList{QDir::rootPath(), unmounted}; });
    test::writeFile(d.archivePath(), "zip");

    d.openBrowser([&] {
        ASSERT_TRUE(b.Drive1.setDrive(kSep));
        b.Dir1.setPath(kSep);
        const int root = b.Drive1.currentIndex();
        ASSERT_EQ(b.Drive1.findData(unmounted), root + 1) << "the stand-in drive is listed after the root";
        QTest::keyClick(&b.Drive1, Qt::Key_Down);
        EXPECT_EQ(b.Drive1.drive(), unmounted);
        EXPECT_FALSE(b.Dir1.visible());
        QTest::keyClick(&b.Drive1, Qt::Key_Up);
        EXPECT_EQ(b.Drive1.drive(), kSep);
        EXPECT_TRUE(b.Dir1.visible());
        EXPECT_EQ(b.DirPathLabel[0].caption(), kSep);
    });
}

// ---- the new-folder window ------------------------------------------------------------------

// Opens the new-folder window from the browser and runs `whileOpen` inside its modal showing.
void inNewFolderWindow(UnpackDisc& d, std::function<void(unpack::MakeDirFrm&)> whileOpen)
{
    d.dialogs.onModal = [&](QWidget& window) {
        if (&window == &d.makeDir())
            whileOpen(d.makeDir());
    };
    d.browser().Makedirlabel_Click(0);
    d.dialogs.onModal = nullptr;
}

void type(unpack::MakeDirFrm& m, const QString& name)
{
    m.Text1.clear();
    QTest::keyClicks(&m.Text1, name);
}

TEST(NewFolderTest, EnterMakesTheFolderAndOpensIt)
{
    UnpackDisc d;
    const QString games = QDir(d.target.path()).filePath(QStringLiteral("Games"));
    QDir().mkpath(games);
    d.chooseFolder(games);
    bool hidden = false;
    inNewFolderWindow(d, [&](unpack::MakeDirFrm& m) {
        // Empty: neither Enter nor OK does anything.
        QTest::keyClick(&m.Text1, Qt::Key_Return);
        m.Oklabel_Click(1);
        EXPECT_TRUE(m.isVisible());
        type(m, QStringLiteral("New"));
        QTest::keyClick(&m.Text1, Qt::Key_Return);
        hidden = !m.isVisible();
    });
    const QString made = games + QStringLiteral("/New");
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(d.browser().Dir1.path(), native(made));
    EXPECT_EQ(d.chosenFolder(), native(made) + kSep);
    EXPECT_NE(itemFor(d.browser().Dir1, made), nullptr);
    EXPECT_TRUE(d.dialogs.boxes.empty());
    // The name stays for the next opening.
    EXPECT_EQ(d.makeDir().Text1.text(), QStringLiteral("New"));
}

struct BadName {
    const char* name;
    const char* reasonPart;
};

void PrintTo(const BadName& bad, std::ostream* os)
{
    *os << '"' << bad.name << '"';
}

class NewFolderFailureTest : public ::testing::TestWithParam<BadName> {};

TEST_P(NewFolderFailureTest, ShowsTheReasonAndStaysOpen)
{
    UnpackDisc d;
    QDir(d.target.path()).mkdir(QStringLiteral("Existing"));
    const QString before = d.chosenFolder();
    const QString name = QString::fromUtf8(GetParam().name);
    bool open = false;
    inNewFolderWindow(d, [&](unpack::MakeDirFrm& m) {
        m.Text1.setText(name);
        EXPECT_NO_THROW(m.Ok2_Click());
        open = m.isVisible();
    });
    EXPECT_TRUE(open);
    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    const QString text = d.dialogs.boxes[0].text;
    EXPECT_TRUE(text.contains(before + name)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().reasonPart), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_EQ(d.chosenFolder(), before);
    EXPECT_FALSE(QFileInfo::exists(QDir(d.target.path()).filePath(QStringLiteral("a"))));
}

INSTANTIATE_TEST_SUITE_P(Names, NewFolderFailureTest,
                         ::testing::Values(BadName{"Existing", "exists"}, BadName{"a/b", "/"}, BadName{"a\\b", "\\"},
                                           BadName{"a//b", "/"}, BadName{"..", ".."}));

TEST(NewFolderTest, FolderGoneFromUnderTheBrowserIsReported)
{
    UnpackDisc d;
    const QString gone = QDir(d.target.path()).filePath(QStringLiteral("Gone"));
    QDir().mkpath(gone);
    d.chooseFolder(gone);
    inNewFolderWindow(d, [&](unpack::MakeDirFrm& m) {
        QDir(gone).removeRecursively(); // before the list has heard of it
        m.Text1.setText(QStringLiteral("New"));
        m.Ok2_Click();
        EXPECT_TRUE(m.isVisible());
    });
    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(d.dialogs.boxes[0].text.contains(QStringLiteral("No such file or directory")))
        << d.dialogs.boxes[0].text.toStdString();
}

} // namespace
} // namespace tavimo
