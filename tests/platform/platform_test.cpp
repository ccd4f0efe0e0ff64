// Paths from Windows-authored discs, the code pages of disc text, and files that are no files.
#include "testsupport.h"

#include "platform/disclibs.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tavimo {
namespace {

TEST(PathsTest, ComponentsMissingAsWrittenAreFoundIgnoringCase)
{
    QTemporaryDir dir;
    test::writeFile(dir.filePath(QStringLiteral("MENUDATA/GFX/Main.bmp")), "x");
    const QString root = QDir::toNativeSeparators(dir.path());
    const QString sep = QDir::separator();
    struct Case {
        const char* name;
        QString expected;
    };
    const Case cases[] = {
        {"MENUDATA\\GFX\\MAIN.BMP", root + sep + "MENUDATA" + sep + "GFX" + sep + "Main.bmp"},
        {"menudata/gfx/main.bmp", root + sep + "MENUDATA" + sep + "GFX" + sep + "Main.bmp"},
        // What does not exist keeps its spelling, so the message names the missing file.
        {"MENUDATA\\NOPE\\MAIN.BMP", root + sep + "MENUDATA" + sep + "NOPE" + sep + "MAIN.BMP"},
        // Joined as plain text: ".." stays, nothing is normalised away.
        {"..\\x.zip", root + sep + ".." + sep + "x.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::resolvePath(root, QString::fromLatin1(c.name)), c.expected) << c.name;
    EXPECT_EQ(platform::resolvePath(root + sep, QStringLiteral("menudata")), root + sep + "MENUDATA");
    EXPECT_EQ(platform::withTrailingSeparator(root + sep + sep), root + sep);
    EXPECT_EQ(platform::withTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(TextTest, DiscTextIsUtf8WhenValidElseWindows1252)
{
    EXPECT_EQ(platform::decodeDiscText("Caf\xC3\xA9"), QStringLiteral("Café"));
    EXPECT_EQ(platform::decodeDiscText("\xEF\xBB\xBFTitle"), QStringLiteral("Title"));
    EXPECT_EQ(platform::decodeDiscText("Caf\xE9 \x80 \x96"), QString::fromUtf8("Café € –"));
}

TEST(TextTest, InfoTextIsCp437UnlessItStartsWithAUtf8Mark)
{
    EXPECT_EQ(platform::decodeInfoText("\xC9\xCD\xBB\xBA\xC8\xBC\xB0\xDB"), QString::fromUtf8("╔═╗║╚╝░█"));
    EXPECT_EQ(platform::decodeInfoText("\x82\x9C\xE1"), QString::fromUtf8("é£ß"));
    // Control codes are pictures in CP437, but tab and the line ends keep their meaning.
    EXPECT_EQ(platform::decodeInfoText("\x10\x11\x1E\x7F\ta\r\nb"), QString::fromUtf8("►◄▲⌂\ta\r\nb"));
    EXPECT_EQ(platform::decodeInfoText("\xEF\xBB\xBF\xE2\x95\x94"), QString::fromUtf8("╔"));
}

TEST(TextTest, LinesEndAtCrCrLfOrLf)
{
    EXPECT_EQ(platform::splitLines(QStringLiteral("a\r\nb\rc\nd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(platform::splitLines(QStringLiteral("a\r\n\r\n")), (QStringList{"a", ""}));
    EXPECT_TRUE(platform::splitLines(QString()).isEmpty());
}

// A FIFO on a stick would block the menu in open() for ever; it is refused as no regular file.
TEST(TextTest, FifosAndDevicesAreRefusedNotOpened)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("INFO.NFO"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(platform::readWholeFile(path, bytes, error)) << path.toStdString();
        EXPECT_EQ(error, QStringLiteral("Not a regular file"));
        EXPECT_TRUE(platform::loadImage(path, error).isNull());
    }
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(platform::readWholeFile(dir.filePath(QStringLiteral("missing")), bytes, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DiscFontsTest, FontFilesInTheDiscFolderBecomeFamiliesAndOthersAreLeftOut)
{
    QTemporaryDir dir;
    const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    if (!QFile::exists(font))
        GTEST_SKIP() << "no DejaVu font to copy";
    // Authored on Windows: the folder and the file in another case than the code names them.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("menudata/Fonts"))));
    ASSERT_TRUE(QFile::copy(font, dir.filePath(QStringLiteral("menudata/Fonts/MONO.TTF"))));
    test::writeFile(dir.filePath(QStringLiteral("menudata/Fonts/broken.ttf")), "not a font");
    test::writeFile(dir.filePath(QStringLiteral("menudata/Fonts/readme.txt")), "licence");

    EXPECT_EQ(platform::loadDiscFonts(dir.path() + QDir::separator()), QStringList{QStringLiteral("DejaVu Sans Mono")});
    EXPECT_TRUE(platform::loadDiscFonts(dir.filePath(QStringLiteral("elsewhere"))).isEmpty());
}

} // namespace
} // namespace tavimo

namespace tavimo {
namespace {

// A copy of the program that autorun.sh starts from a temporary folder, from the medium's root,
// finds the disc's files on the medium; a program beside its own catalogue never looks elsewhere.
TEST(PathsTest, DiscFolderIsTheProgramsUnlessOnlyTheCurrentFolderHoldsACatalogue)
{
    QTemporaryDir withCatalogue, other, empty;
    test::writeFile(withCatalogue.filePath(QStringLiteral("MENUDATA/MENUDATA.INI")), "A,B,C,D\r\n");
    test::writeFile(other.filePath(QStringLiteral("menudata/menudata.ini")), "A,B,C,D\r\n");
    QDir(empty.path()).mkpath(QStringLiteral("MENUDATA/LIB"));
    struct Case {
        QString program, current, want;
    };
    const Case cases[] = {
        {withCatalogue.path(), other.path(), withCatalogue.path()},
        {empty.path(), withCatalogue.path(), withCatalogue.path()},
        {empty.path(), other.path(), other.path()}, // the case of the names does not matter
        {empty.path(), empty.path(), empty.path()},
        {empty.path(), QStringLiteral("/nonexistent"), empty.path()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::discFolder(c.program, c.current), c.want) << c.program.toStdString();
}

// Qt's plugins come only from the disc's own folder when there is one; a developer's build,
// without it, keeps Qt's defaults.
TEST(DiscLibrariesTest, PluginsComeFromTheDiscsLibraryFolderOnlyWhenItExists)
{
    const QStringList before = QCoreApplication::libraryPaths();
    const QByteArray platformBefore = qgetenv("QT_QPA_PLATFORM");
    QTemporaryDir developer, disc;
    EXPECT_FALSE(platform::useDiscLibrariesOf(developer.path()));
    EXPECT_EQ(QCoreApplication::libraryPaths(), before);

    QDir(disc.path()).mkpath(QStringLiteral("MENUDATA/LIB/platforms"));
    EXPECT_TRUE(platform::useDiscLibrariesOf(disc.path()));
    EXPECT_EQ(QCoreApplication::libraryPaths(), QStringList{disc.path() + QStringLiteral("/MENUDATA/LIB")});

    // The platform Qt starts is the one the disc has, first or as the fallback; the programs the
    // menu starts get the environment's own choice back.
    struct Case {
        const char* environment; // nullptr: unset
        const char* wanted;
    };
    const Case cases[] = {{nullptr, "xcb"}, {"wayland", "wayland;xcb"}, {"xcb", "xcb"}};
    for (const Case& c : cases) {
        if (c.environment)
            qputenv("QT_QPA_PLATFORM", c.environment);
        else
            qunsetenv("QT_QPA_PLATFORM");
        platform::useDiscLibrariesOf(disc.path());
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.wanted));
        platform::restorePlatformChoice();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.environment != nullptr);
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.environment ? c.environment : ""));
    }

    QCoreApplication::setLibraryPaths(before);
    qputenv("QT_QPA_PLATFORM", platformBefore);
}

} // namespace
} // namespace tavimo
