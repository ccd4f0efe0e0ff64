// Paths from Windows-authored discs, the code pages of disc text, and files that are no files.
#include "testsupport.h"

#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/text.h"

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

TEST(TextTest, InfoTextIsUtf8WhenValidAndNotAsciiElseCp437)
{
    struct Case {
        const char* bytes;
        const char* expected; // UTF-8
    };
    const Case cases[] = {
        // What Linux editors write: UTF-8 without a mark.
        {"W\xC3\xB6rterbuch \xE2\x80\x93 \xE2\x95\x94", "Wörterbuch – ╔"},
        // Read only up to a limit, the text may end inside a character: that one is held back.
        {"\xC3\xA4\xE2\x95", "ä"},
        // Plain ASCII keeps CP437's pictures for its control codes.
        {"\x10" "a\x1E", "►a▲"},
        // One byte that breaks UTF-8 makes the whole file CP437, even after valid sequences.
        {"\xC3\xA4 \x94", "├ñ ö"},
        // Over-long forms and surrogates are not UTF-8.
        {"\xC0\xAF", "└»"},
        {"\xED\xA0\x80", "φáÇ"},
        // A lone lead byte at the end is no cut-off character when nothing before it was UTF-8.
        {"ab\xC3", "ab├"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::decodeInfoText(QByteArray(c.bytes)), QString::fromUtf8(c.expected)) << c.bytes;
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
