// Faults from the world outside the program: a target that fills up or cannot be written, an
// archive that is cut short or changes while it is read, a package picture that is no picture,
// a music file that is no module, an info file far larger than any text. Each must end in a
// clear message or a quiet fallback, never in a crash, a hang or a file outside the target.
#include "casename.h"
#include "faultmenu.h"
#include "zipwriter.h"

#include "menu/viewnfofrm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavimo {
namespace {

using test::PrintTo;

using test::FaultMenu;

// Deterministic bytes that compress poorly, so that sizes on disk are what they say.
QByteArray noise(qsizetype size, unsigned seed)
{
    QByteArray bytes(size, '\0');
    unsigned state = seed;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 23);
    }
    return bytes;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every file under `folder`, relative, with its size.
QMap<QString, qint64> filesUnder(const QString& folder)
{
    QMap<QString, qint64> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), QFileInfo(path).size());
    }
    return files;
}

// Moves the test process into a mount namespace of its own, once: what it mounts is seen by no
// other process and goes with it, even if the test ends before it unmounts. Empty, or why not.
QString privateMounts()
{
    static const QString error = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return systemText(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return systemText(errno);
        return QString();
    }();
    return error;
}

// A file system of its own at `path` for as long as the object lives, in the test's own mount
// namespace; mounting needs privileges that a CI container may not grant, so a test asks valid()
// and skips without them.
class Mount {
public:
    Mount(const QString& path, const char* options, unsigned long flags = 0) : m_path(path.toLocal8Bit())
    {
        m_error = privateMounts();
        if (!m_error.isEmpty())
            return;
        if (::mount("tavimo-test", m_path.constData(), "tmpfs", flags, options) == 0)
            m_mounted = true;
        else
            m_error = systemText(errno);
    }
    ~Mount()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool valid() const { return m_mounted; }
    const QString& error() const { return m_error; }

private:
    QByteArray m_path;
    bool m_mounted = false;
    QString m_error;
};

// The one failure box of an extraction, shown after the progress window has closed, naming the
// archive, the entry and the reason.
void expectFailureBox(const FaultMenu& menu, const QString& entry, const QStringList& reasons)
{
    ASSERT_EQ(menu.dialogs.boxes.size(), 1u);
    const test::DialogRecorder::Box& box = menu.dialogs.boxes[0];
    EXPECT_EQ(box.title, QStringLiteral("Extraction failed"));
    EXPECT_TRUE(box.text.contains(menu.archivePath(), Qt::CaseInsensitive)) << box.text.toStdString();
    if (!entry.isEmpty()) {
        EXPECT_TRUE(box.text.contains(entry)) << box.text.toStdString();
    }
    bool named = false;
    for (const QString& reason : reasons)
        named = named || box.text.contains(reason, Qt::CaseInsensitive);
    EXPECT_TRUE(named) << "no reason of " << reasons.join(QStringLiteral(" / ")).toStdString() << " in "
                       << box.text.toStdString();
    EXPECT_FALSE(menu.progressShownAtBox);
    EXPECT_TRUE(menu.besideTarget().isEmpty()) << menu.besideTarget().join(QLatin1Char(' ')).toStdString();
}

// ---- The target ----------------------------------------------------------------------------

TEST(TargetFault, FullFileSystemStopsAtTheEntryThatNoLongerFitsAndKeepsTheOthers)
{
    FaultMenu menu;
    // 48 files of 1000 bytes declare 48 000 bytes, well within 128 KiB, but each takes a whole
    // page of the file system: it is full after about 32 of them.
    std::vector<test::ZipEntry> entries;
    for (int i = 0; i < 48; ++i)
        entries.push_back({QStringLiteral("files/file%1.bin").arg(i, 2, 10, QLatin1Char('0')), noise(1000, i)});
    ASSERT_TRUE(test::writeZip(menu.archivePath(), entries));
    const Mount full(menu.target(), "size=128k,mode=0755");
    if (!full.valid())
        GTEST_SKIP() << "cannot mount a small file system here: " << full.error().toStdString();

    menu.start();
    menu.select(0);
    menu.extractInto(menu.target());

    expectFailureBox(menu, QStringLiteral("files/file"), {systemText(ENOSPC)});
    const QMap<QString, qint64> written = filesUnder(menu.target());
    EXPECT_GT(written.size(), 8);
    EXPECT_LT(written.size(), 48);
    for (auto it = written.begin(); it != written.end(); ++it)
        EXPECT_EQ(it.value(), 1000) << it.key().toStdString() << ": an incomplete file was left";
    EXPECT_TRUE(menu.main().isVisible()); // the menu goes on
    EXPECT_EQ(menu.progress().Timer1.interval(), 0);
}

// A file-size limit is a property of the whole process and its signal would end it: that case
// runs the real program under prlimit (hostile.sh, file_size_limit).

struct ReadOnlyCase {
    const char* name;
    std::vector<test::ZipEntry> entries;
    const char* firstFailing; // the entry the box names
};

class ReadOnlyTarget : public ::testing::TestWithParam<ReadOnlyCase> {};

// The first thing written decides which call fails first: making a folder or creating a file.
// Both must give the reason of the target itself, not of a step before it.
TEST_P(ReadOnlyTarget, WritesNothingAndSaysWhy)
{
    const ReadOnlyCase& c = GetParam();
    FaultMenu menu;
    ASSERT_TRUE(test::writeZip(menu.archivePath(), c.entries));
    // Permissions do not hold back the superuser; a read-only mount does.
    std::unique_ptr<Mount> readOnly;
    if (::geteuid() == 0) {
        readOnly = std::make_unique<Mount>(menu.target(), "size=64k", MS_RDONLY);
        if (!readOnly->valid())
            GTEST_SKIP() << "running as root and cannot mount a read-only file system: "
                         << readOnly->error().toStdString();
    } else {
        ASSERT_TRUE(QFile::setPermissions(menu.target(), QFile::ReadOwner | QFile::ExeOwner));
    }

    menu.start();
    menu.select(0);
    menu.extractInto(menu.target());

    expectFailureBox(menu, QString::fromUtf8(c.firstFailing), {systemText(EROFS), systemText(EACCES)});
    ASSERT_EQ(menu.dialogs.boxes.size(), 1u);
    EXPECT_FALSE(menu.dialogs.boxes[0].text.contains(systemText(ENOENT))) << menu.dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(filesUnder(menu.target()).isEmpty());
    if (!readOnly)
        QFile::setPermissions(menu.target(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(TargetFault, ReadOnlyTarget, ::testing::Values(
    ReadOnlyCase{"folder_first", {{QStringLiteral("Docs/"), {}}, {QStringLiteral("Docs/readme.txt"), "readme"}}, "Docs"},
    ReadOnlyCase{"file_first", {{QStringLiteral("readme.txt"), "readme"}, {QStringLiteral("Docs/guide.txt"), "guide"}},
                 "readme.txt"},
    // The folder made on the way, which the archive does not list, is what fails.
    ReadOnlyCase{"file_in_an_unlisted_folder_first", {{QStringLiteral("Docs/readme.txt"), "readme"}}, "Docs"}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// A name component longer than the file system allows: the box says so, and it is found before
// anything is written, the entries before it included.
TEST(TargetFault, NameLongerThanTheFileSystemAllowsSaysSo)
{
    FaultMenu menu;
    const QString longName = QStringLiteral("Docs/") + QString(300, QLatin1Char('c')) + QStringLiteral("/x.txt");
    ASSERT_TRUE(test::writeZip(menu.archivePath(), {{QStringLiteral("first.txt"), "first"}, {longName, "x"}}));
    menu.start();
    menu.select(0);
    menu.extractInto(menu.target());

    expectFailureBox(menu, QStringLiteral("Docs/ccc"), {systemText(ENAMETOOLONG)});
    EXPECT_EQ(filesUnder(menu.target()).keys(), QStringList{});
}

// The chosen folder removed while the run writes into it: the run must fail with that reason and
// must not make the folder again (folders inside it are made as the archive needs them).
TEST(TargetFault, TargetRemovedDuringTheRunFailsAndIsNotMadeAgain)
{
    FaultMenu menu;
    ASSERT_TRUE(test::writeZip(menu.archivePath(), {{QStringLiteral("first.txt"), "first"},
                                                    {QStringLiteral("big.bin"), {}, std::int64_t(256) << 20},
                                                    {QStringLiteral("sub/after.txt"), "after"}}));
    menu.start();
    menu.select(0);
    bool removed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!removed && menu.progress().isVisible() &&
            menu.progress().StatusLabel.caption() == QStringLiteral("BIG.BIN"))
            removed = QDir(menu.target()).removeRecursively();
    });
    watch.start(1);
    menu.extractInto(menu.target());
    watch.stop();

    ASSERT_TRUE(removed);
    expectFailureBox(menu, QString(), {QStringLiteral("was removed during the extraction")});
    EXPECT_FALSE(QFileInfo::exists(menu.target()));
}

// ---- The archive ---------------------------------------------------------------------------

struct CutCase {
    const char* name;
    double keep; // the part of the archive's bytes that is left
};

class TruncatedArchive : public ::testing::TestWithParam<CutCase> {};

TEST_P(TruncatedArchive, IsReportedAndWritesNothingOutsideTheTarget)
{
    FaultMenu menu;
    ASSERT_TRUE(test::writeZip(menu.archivePath(), {{QStringLiteral("one.txt"), noise(20000, 1)},
                                                    {QStringLiteral("two/two.bin"), noise(40000, 2)},
                                                    {QStringLiteral("three.txt"), noise(20000, 3)}}));
    QFile archive(menu.archivePath());
    ASSERT_TRUE(archive.resize(static_cast<qint64>(archive.size() * GetParam().keep)));

    menu.start();
    menu.select(0);
    menu.extractInto(menu.target());

    // Without its directory at the end a ZIP cannot be opened at all; a cut inside the directory
    // is damage. Either way nothing may be written through names of a broken directory.
    ASSERT_EQ(menu.dialogs.boxes.size(), 1u);
    expectFailureBox(menu, QString(), {QStringLiteral("archive")});
    EXPECT_TRUE(filesUnder(menu.target()).isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Faults, TruncatedArchive, ::testing::Values(
    CutCase{"empty",              0.0},
    CutCase{"first_bytes",        0.001},
    CutCase{"inside_the_data",    0.5},
    CutCase{"inside_the_directory", 0.98}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

TEST(ArchiveFault, CutWhileItIsBeingReadFailsTheEntryAndRemovesItsIncompleteFile)
{
    FaultMenu menu;
    // Stretches of noise among the zeros spread the large entry's compressed bytes over many
    // read blocks, read one by one as the written output catches up, to the entry's last
    // megabytes. Zeros alone would compress into a single block, read before the status shows
    // the entry on a busy machine, and the cut would come after everything had been read.
    QByteArray big;
    for (unsigned i = 0; i < 96; ++i)
        big += noise(64 * 1024, i + 1) + QByteArray((1 << 20) - 64 * 1024, '\0');
    ASSERT_TRUE(
        test::writeZip(menu.archivePath(), {{QStringLiteral("small.txt"), "small"}, {QStringLiteral("big.bin"), big}}));
    menu.start();
    menu.select(0);

    // As soon as the status display shows the large entry under way, the medium loses all but
    // the archive's first bytes, as a pulled stick or a changed file would.
    bool cut = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!cut && menu.progress().isVisible() && menu.progress().StatusLabel.caption() == QStringLiteral("BIG.BIN")) {
            cut = true;
            QFile::resize(menu.archivePath(), 4096);
        }
    });
    watch.start(1);
    menu.extractInto(menu.target());
    watch.stop();

    ASSERT_TRUE(cut) << "the run ended before the large entry was under way";
    expectFailureBox(menu, QStringLiteral("big.bin"), {QStringLiteral("damaged"), QStringLiteral("truncated")});
    EXPECT_EQ(test::readFile(QDir(menu.target()).filePath(QStringLiteral("small.txt"))), QByteArray("small"));
    EXPECT_FALSE(QFileInfo::exists(QDir(menu.target()).filePath(QStringLiteral("big.bin"))));
}

// ---- The package picture -------------------------------------------------------------------

QByteArray bitmapHeader(qint32 width, qint32 height, quint16 bitsPerPixel, qsizetype dataBytes)
{
    QByteArray bytes;
    auto put = [&bytes](quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes += "BM";
    put(54 + dataBytes, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<quint32>(width), 4);
    put(static_cast<quint32>(height), 4);
    put(1, 2);
    put(bitsPerPixel, 2);
    put(0, 4);
    put(0, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    return bytes + noise(dataBytes, 9);
}

struct PictureCase {
    const char* name;
    QByteArray (*bytes)();
    bool partial = false; // the pixels are cut short: the reader shows the part that is there
};

class CorruptPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(CorruptPicture, IsReportedByNameAndTheMenuGoesOn)
{
    FaultMenu menu;
    menu.disc.write(QStringLiteral("PACKAGES/DEMO.BMP"), GetParam().bytes());
    menu.start();

    menu.select(0);
    const size_t boxes = GetParam().partial ? 0 : 1;
    ASSERT_EQ(menu.dialogs.boxes.size(), boxes);
    if (GetParam().partial) {
        EXPECT_FALSE(menu.main().Picture1.picture().isNull());
    } else {
        const test::DialogRecorder::Box& box = menu.dialogs.boxes[0];
        EXPECT_TRUE(box.text.contains(QStringLiteral("DEMO.BMP"))) << box.text.toStdString();
        EXPECT_FALSE(box.title.isEmpty());
        EXPECT_TRUE(box.text.contains(box.title)) << box.text.toStdString();
        EXPECT_TRUE(menu.main().Picture1.picture().isNull());
    }

    menu.select(1);
    EXPECT_EQ(menu.dialogs.boxes.size(), boxes);
    EXPECT_FALSE(menu.main().Picture1.picture().isNull());
    EXPECT_TRUE(menu.main().isVisible());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Faults, CorruptPicture, ::testing::Values(
    PictureCase{"empty",            [] { return QByteArray(); }},
    PictureCase{"noise",            [] { return noise(5000, 4); }},
    PictureCase{"cut_in_the_header", [] { return test::pictureBytes(QSize(64, 64), Qt::red).left(30); }},
    PictureCase{"cut_in_the_pixels", [] { return test::pictureBytes(QSize(64, 64), Qt::red).left(200); }, true},
    PictureCase{"header_only",      [] { return bitmapHeader(64, 64, 24, 0); }},
    PictureCase{"huge_dimensions",  [] { return bitmapHeader(1 << 20, 1 << 20, 32, 256); }},
    PictureCase{"negative_width",   [] { return bitmapHeader(-64, 64, 24, 4096); }},
    PictureCase{"zero_height",      [] { return bitmapHeader(64, 0, 24, 256); }},
    PictureCase{"odd_bit_depth",    [] { return bitmapHeader(16, 16, 13, 1024); }},
    PictureCase{"png_cut_short",    [] { return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + noise(8, 5); }}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// ---- The music file ------------------------------------------------------------------------

struct ModuleCase {
    const char* name;
    QByteArray (*bytes)();
    // The music library refuses it: the music box comes. Else it plays what it could read (the
    // library is lenient with cut or scrambled pattern and sample data once the header holds).
    bool refused;
};

QByteArray fixtureModule()
{
    return test::readFile(test::dataPath(QStringLiteral("music/tavimo-theme.mod")));
}

class CorruptModule : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(CorruptModule, GivesTheMusicBoxOrPlaysButNeverFails)
{
    FaultMenu menu(FaultMenu::Music::Real);
    const QByteArray bytes = GetParam().bytes();
    menu.disc.write(QStringLiteral("MENUDATA/MUSIC.DAT"), bytes);
    menu.start();

    const music::BackgroundMusic& music = menu.main().music();
    const bool box = GetParam().refused;
    EXPECT_EQ(!menu.dialogs.boxes.empty(), box) << (box ? "no music box" : "a music box for a module that plays");
    if (box) {
        ASSERT_EQ(menu.dialogs.boxes.size(), 1u);
        EXPECT_EQ(menu.dialogs.boxes[0].title, QStringLiteral("Music Init Error!"));
        EXPECT_EQ(music.moduleHandle(), 0);
        EXPECT_EQ(music.playbackHandle(), 0);
    } else {
        EXPECT_GT(music.playbackHandle(), 0);
    }
    // The menu works on, and the exit sequence stops whatever there is.
    EXPECT_TRUE(menu.main().isVisible());
    menu.select(1);
    EXPECT_EQ(menu.dialogs.boxes.size(), box ? 1u : 0u);
    QTest::qWait(50); // let the audio thread mix a little of whatever was loaded
    menu.exit();
    EXPECT_EQ(music.moduleHandle(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Faults, CorruptModule, ::testing::Values(
    ModuleCase{"empty",          [] { return QByteArray(); },                        true},
    ModuleCase{"text",           [] { return QByteArray("This is no music.\r\n"); }, true},
    ModuleCase{"noise",          [] { return noise(20000, 6); },                      true},
    ModuleCase{"cut_header",     [] { return fixtureModule().left(600); },            true},
    ModuleCase{"cut_patterns",   [] { return fixtureModule().left(1084 + 700); },     false},
    ModuleCase{"cut_samples",    [] { return fixtureModule().left(fixtureModule().size() / 2); }, false},
    ModuleCase{"scrambled_tail", [] { QByteArray m = fixtureModule(); const QByteArray n = noise(m.size() - 1084, 8);
                                      m.replace(1084, n.size(), n); return m; },      false}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// ---- The info file -------------------------------------------------------------------------

struct HugeInfoCase {
    const char* name;
    void (*write)(const QString& path);
};

void writeLines(const QString& path)
{
    QByteArray line(79, '\xB1'); // CP437 shading, 79 columns and a line end
    line += "\r\n";
    QByteArray text;
    text.reserve(50 << 20);
    while (text.size() < (50 << 20))
        text += line;
    test::writeFile(path, text);
}

void writeOneLine(const QString& path)
{
    // No line end at all: the viewer would have to wrap one 50 MB paragraph.
    QByteArray text(50 << 20, '\xB1');
    for (qsizetype i = 79; i < text.size(); i += 80)
        text[i] = ' ';
    test::writeFile(path, text);
}

void writeSparse(const QString& path)
{
    // Three gigabytes that take no room on disk; read whole they would take three times that
    // in memory.
    test::writeFile(path, QByteArray(79, '\xB1'));
    QFile file(path);
    ASSERT_TRUE(file.resize(qint64(3) << 30));
}

class HugeInfoFile : public ::testing::TestWithParam<HugeInfoCase> {};

TEST_P(HugeInfoFile, ShowsItsBeginningAndSaysTheRestIsLeftOut)
{
    FaultMenu menu;
    const QString path = menu.disc.path(QStringLiteral("PACKAGES/DEMO.NFO"));
    GetParam().write(path);
    if (::testing::Test::HasFatalFailure())
        return;
    menu.start();

    menu.select(0);
    EXPECT_TRUE(menu.dialogs.boxes.empty());
    const QString shown = menu.forms->viewNfoFrm().Text1.text();
    EXPECT_TRUE(shown.startsWith(QString(79, QChar(0x2592))));
    EXPECT_LT(shown.size(), 2 << 20);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("-byte file are shown.]"))) << shown.right(100).toStdString();
    EXPECT_TRUE(shown.contains(QString::number(QFileInfo(path).size()))) << shown.right(100).toStdString();

    // The viewer opens over it and closes again.
    menu.dialogs.onModal = [&](QWidget& window) {
        if (&window == &menu.forms->viewNfoFrm())
            menu.forms->viewNfoFrm().Ok2_Click();
    };
    menu.main().infoCommand();
    EXPECT_FALSE(menu.forms->viewNfoFrm().isVisible());

    menu.select(1);
    EXPECT_EQ(menu.forms->viewNfoFrm().Text1.text(), QStringLiteral("GOOD info"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Faults, HugeInfoFile, ::testing::Values(
    HugeInfoCase{"fifty_megabytes_of_lines", writeLines},
    HugeInfoCase{"fifty_megabytes_in_one_line", writeOneLine},
    HugeInfoCase{"three_gigabytes_sparse", writeSparse}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

} // namespace
} // namespace tavimo
