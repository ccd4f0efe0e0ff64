// Paths from Windows-authored discs, the code pages of disc text, files that are no files, and the
// limits held to texts, files and pictures from the medium.
#include "testsupport.h"

#include "platform/budgets.h"
#include "platform/disclibs.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/pictures.h"
#include "platform/text.h"
#include "platform/textfit.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Names from the medium can be of any length; past a path's length nothing can exist, and the
// lookup must cost a pass over the name instead of a folder listing per component.
TEST(PathsTest, NamesLongerThanAPathAreJoinedWithoutLookingThemUp)
{
    QTemporaryDir dir;
    test::writeFile(dir.filePath(QStringLiteral("PICS/x.bmp")), "x");
    const QString root = QDir::toNativeSeparators(dir.path());
    const QString sep = QDir::separator();
    // A long component below a folder that exists as written only in another case.
    const QString longName(300, QLatin1Char('n'));
    EXPECT_EQ(platform::resolvePath(root, QStringLiteral("pics\\") + longName), root + sep + "PICS" + sep + longName);
    // Two million components: joined as text, in order, empty components dropped as usual.
    QString many;
    for (int i = 0; i < 2000000; ++i)
        many += QStringLiteral("pics\\");
    many += QStringLiteral("X.BMP");
    const QString resolved = platform::resolvePath(root, many);
    EXPECT_TRUE(resolved.startsWith(root + sep + "PICS" + sep + "pics" + sep));
    EXPECT_TRUE(resolved.endsWith(sep + "pics" + sep + "X.BMP"));
    EXPECT_EQ(resolved.size(), root.size() + 1 + many.size());
}

TEST(TextFitTest, LongTextsAreCutInTheMiddle)
{
    const QChar ellipsis(0x2026);
    struct Case {
        QString text;
        qsizetype maxChars;
        QString expected;
    };
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    const Case cases[] = {
        {QStringLiteral("short"), 5, QStringLiteral("short")},
        {QStringLiteral("abcdefghij"), 5, QStringLiteral("ab") + ellipsis + QStringLiteral("ij")},
        {QStringLiteral("abcdefghij"), 6, QStringLiteral("ab") + ellipsis + QStringLiteral("hij")},
        {QStringLiteral("abcdefghij"), 1, QString(ellipsis)},
        {QStringLiteral("abcdefghij"), 0, QString(ellipsis)},
        // A surrogate pair at either cut is kept whole or left out whole, never halved.
        {QStringLiteral("a") + face + QStringLiteral("cdefgh"), 5,
         QStringLiteral("a") + ellipsis + QStringLiteral("gh")},
        {QStringLiteral("abcdef") + face, 3, QStringLiteral("a") + ellipsis},
        {QStringLiteral("a") + face + QStringLiteral("cdefgh") + face, 4, QStringLiteral("a") + ellipsis + face},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::elideMiddle(c.text, c.maxChars), c.expected) << c.text.toStdString() << " " << c.maxChars;
}

TEST(TextFitTest, BoxTextsKeepEachLineShortAndTheLinesFew)
{
    const QChar ellipsis(0x2026);
    // One line of 10 million characters: its two ends stay.
    const QString huge = QStringLiteral("start") + QString(10000000, QLatin1Char('x')) + QStringLiteral("end");
    const QString line = platform::boxText(huge);
    EXPECT_EQ(line.size(), platform::kMaxBoxLineChars);
    EXPECT_TRUE(line.startsWith(QStringLiteral("startxx")));
    EXPECT_TRUE(line.endsWith(QStringLiteral("xxend")));
    EXPECT_TRUE(line.contains(ellipsis));
    // A million short lines: the first and the last lines stay, one "…" line for the rest.
    QString lines;
    for (int i = 0; i < 1000000; ++i)
        lines += QStringLiteral("line %1\n").arg(i);
    lines += QStringLiteral("the reason");
    const QStringList kept = platform::boxText(lines).split(u'\n');
    ASSERT_EQ(kept.size(), platform::kMaxBoxLines);
    EXPECT_EQ(kept.first(), QStringLiteral("line 0"));
    EXPECT_EQ(kept.last(), QStringLiteral("the reason"));
    EXPECT_EQ(kept[(platform::kMaxBoxLines - 1) / 2], QString(ellipsis));
    // A box of a few short lines is left as it is.
    EXPECT_EQ(platform::boxText(QStringLiteral("a\n\nb")), QStringLiteral("a\n\nb"));
}

// Everything a box shows goes through the seam, which cuts it before any layout.
TEST(TextTest, NamesFromTheMediumAreShownAsTextNeverAsLayout)
{
    const struct {
        const char* label;
        QString name;
        QString shown;
    } cases[] = {
        {"plain, accented and right-to-left letters stay", QString::fromUtf8("Grüße שלום.txt"),
         QString::fromUtf8("Grüße שלום.txt")},
        {"a right-to-left override", QString::fromUtf8("invoice\u202Etxt.exe"),
         QStringLiteral("invoice\\u202Etxt.exe")},
        {"isolates and marks", QString::fromUtf8("a\u2067b\u2069\u200Fc"), QStringLiteral("a\\u2067b\\u2069\\u200Fc")},
        {"a line end and a tab", QStringLiteral("one\ntwo\r\tthree"),
         QStringLiteral("one\\u000Atwo\\u000D\\u0009three")},
        {"line and paragraph separators", QString::fromUtf8("a\u2028b\u2029c"), QStringLiteral("a\\u2028b\\u2029c")},
        {"a C1 control and a format character beyond the first plane",
         QString::fromUtf8("a\u0085b") + QString::fromUcs4(U"\U000E0041", 1), QStringLiteral("a\\u0085b\\uE0041")},
        {"an emoji beyond the first plane stays", QString::fromUcs4(U"\U0001F600.png", 5),
         QString::fromUcs4(U"\U0001F600.png", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(platform::nameAsText(c.name), c.shown);
    }
}

TEST(TextFitTest, TheDialogSeamShortensWhatItShows)
{
    test::DialogRecorder dialogs;
    platform::dialogs().critical(QString(100000, QLatin1Char('t')), QString(100000, QLatin1Char('x')));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title.size(), platform::kMaxLabelChars);
    EXPECT_EQ(dialogs.boxes[0].text.size(), platform::kMaxBoxLineChars);
    // A question names a folder, which can be as long.
    dialogs.answer = 1;
    EXPECT_EQ(platform::dialogs().question(QString(100000, QLatin1Char('t')), QString(100000, QLatin1Char('x')),
                                           {QStringLiteral("Yes"), QStringLiteral("No")}, 1, 1),
              1);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title.size(), platform::kMaxLabelChars);
    EXPECT_EQ(dialogs.questions[0].text.size(), platform::kMaxBoxLineChars);
}

TEST(BudgetsTest, FilesAboveTheLimitAreRefusedNamingFileAndLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MENUSKIN.INI"));
    struct Case {
        qint64 size;
        bool read;
    };
    const qint64 limit = qint64(4) << 20;
    for (const Case& c : {Case{0, true}, Case{limit, true}, Case{limit + 1, false}, Case{qint64(2) << 30, false}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(c.size)); // sparse
        file.close();
        QByteArray bytes;
        QString error;
        EXPECT_EQ(platform::readBoundedFile(path, limit, bytes, error), c.read) << c.size;
        if (c.read) {
            EXPECT_EQ(bytes.size(), c.size);
        } else {
            EXPECT_EQ(error, QStringLiteral("MENUSKIN.INI is larger than 4 MB, the most this menu reads"));
            EXPECT_TRUE(bytes.isEmpty());
        }
    }
}

// The size a picture's header declares is checked before anything is decoded.
TEST(BudgetsTest, PicturesAboveThePixelLimitAreRefusedBeforeDecoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PIC.BMP"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "PNG"));
    EXPECT_EQ(platform::pictureSize(path), QSize(200, 100));
    QString error;
    EXPECT_FALSE(platform::loadImage(path, error, 20000).isNull()) << error.toStdString();
    EXPECT_TRUE(platform::loadImage(path, error, 19999).isNull());
    EXPECT_EQ(error, QStringLiteral("the picture is 200 x 100 pixels, more than the 19999 pixels this menu decodes"));
    EXPECT_EQ(platform::tooManyPixels(QSize(6000, 6000), 32000000),
              QStringLiteral("the picture is 6000 x 6000 pixels, more than the 32 million pixels this menu decodes"));
    EXPECT_FALSE(platform::pictureSize(dir.filePath(QStringLiteral("missing"))).isValid());
}

// Pictures decoded on several threads at once, with budgets of different sizes (as start-up
// decodes a skin's bitmaps): none is refused while it fits its own budget, whatever the others
// are allowed.
TEST(BudgetsTest, PicturesDecodedSideBySideAreEachAllowedTheirOwnBudget)
{
    const int qtLimit = QImageReader::allocationLimit();
    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("LARGE.BMP"));
    const QString small = dir.filePath(QStringLiteral("SMALL.BMP"));
    for (const auto& [path, side] : {std::pair{large, 1024}, std::pair{small, 8}}) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path, "BMP"));
    }
    std::atomic<int> refused{0};
    std::string reason;
    std::mutex reasonMutex;
    auto decode = [&](const QString& path, qint64 budget, int times) {
        for (int i = 0; i < times; ++i) {
            QString error;
            if (platform::loadImage(path, error, budget).isNull() && refused++ == 0) {
                std::lock_guard lock(reasonMutex);
                reason = (path + QStringLiteral(": ") + error).toStdString();
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back(decode, large, 1024 * 1024, 15);
        threads.emplace_back(decode, small, 64, 400);
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(refused, 0) << reason;
    // Other readers are held to Qt's own limit again.
    EXPECT_EQ(QImageReader::allocationLimit(), qtLimit);
}

TEST(TextTest, DiscTextIsUtf8WhenValidElseWindows1252)
{
    EXPECT_EQ(platform::decodeDiscText("Caf\xC3\xA9"), QStringLiteral("Café"));
    EXPECT_EQ(platform::decodeDiscText("\xEF\xBB\xBFTitle"), QStringLiteral("Title"));
    EXPECT_EQ(platform::decodeDiscText("Caf\xE9 \x80 \x96"), QString::fromUtf8("Café € –"));
}

// Folder and drive names sort as people read them, and the order made by hand where Qt has no
// ICU (a disc's Qt) is the one ICU's collation gives the build's.
TEST(TextTest, NamesSortByDigitValuesAndIgnoreCaseWithOrWithoutIcu)
{
    struct Case {
        QStringList names;
        Qt::CaseSensitivity caseSensitivity;
        QStringList expected;
    };
    const Case cases[] = {
        {{"Disc 10", "Disc 2", "Disc 1"}, Qt::CaseSensitive, {"Disc 1", "Disc 2", "Disc 10"}},
        {{"v1.10", "v1.9", "v01.2"}, Qt::CaseSensitive, {"v01.2", "v1.9", "v1.10"}},
        {{"zeta", "Beta", "alpha"}, Qt::CaseInsensitive, {"alpha", "Beta", "zeta"}},
        {{"Setup", "10 Games", "9 Tools", "setup 2"}, Qt::CaseInsensitive, {"9 Tools", "10 Games", "Setup", "setup 2"}},
        {{"/media/usb10", "/media/usb9", "/media/Data"},
         Qt::CaseSensitive,
         {"/media/Data", "/media/usb9", "/media/usb10"}},
    };
    // Qt's collation of the C locale is plain code-point order, with ICU or without.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QCollator collator;
    for (const Case& c : cases) {
        QStringList sorted = c.names;
        platform::sortNames(sorted, c.caseSensitivity);
        EXPECT_EQ(sorted, c.expected) << c.names.join(u'|').toStdString();
        QStringList byHand = c.names;
        std::sort(byHand.begin(), byHand.end(), [&](const QString& a, const QString& b) {
            return platform::precedesByName(a, b, collator, c.caseSensitivity);
        });
        EXPECT_EQ(byHand, c.expected) << c.names.join(u'|').toStdString();
    }
    // Names alike but for case or leading zeros still have one order, as a sort needs.
    for (const auto& [a, b] : {std::pair{"a", "A"}, std::pair{"Disc 02", "Disc 2"}})
        EXPECT_NE(platform::precedesByName(a, b, collator, Qt::CaseInsensitive),
                  platform::precedesByName(b, a, collator, Qt::CaseInsensitive))
            << a << " " << b;
    QLocale::setDefault(before);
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
        {"\x10"
         "a\x1E",
         "►a▲"},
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
        error.clear();
        EXPECT_FALSE(platform::readBoundedFile(path, 1 << 20, bytes, error)) << path.toStdString();
        EXPECT_EQ(error, QStringLiteral("Not a regular file"));
        EXPECT_TRUE(platform::loadImage(path, error, platform::kMaxPicturePixels).isNull());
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
