// The extraction run through the windows: its steps around the library call, the missing-archive
// message, the status display, cancel, the report of a failed run, and runs of the real layer.
#include "casename.h"
#include "unpackdisc.h"
#include "zipwriter.h"

#include "menu/initfrm.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tavimo {
namespace {

using test::PrintTo;

using test::UnpackDisc;
using unpack::UnzipRunOutcome;

// Leaves the progress window as a run with other values would have left it.
void dirtyProgressWindow(unpack::UnzipFrm& progress)
{
    progress.StatusLabel.setCaption(QStringLiteral("LAST.TXT"));
    progress.Picture3.setWidth(1234);
    progress.Picture4.setWidth(567);
    // The last record of a finished run: both bars full.
    progress.Text1.setText(QStringLiteral("1|2|3|last.txt|5|6|100|8|9|20|100|"));
}

TEST(ExtractionRunTest, CallsTheLibraryInOrderWhileTheGuardHolds)
{
    UnpackDisc d;
    test::writeFile(d.archivePath(), "not examined by the stand-in");
    dirtyProgressWindow(d.progress());
    const QString folder = d.chosenFolder();

    bool ran = false;
    d.disc.unzip.onRun = [&](QObject* statusBox) {
        ran = true;
        unpack::UnzipFrm& p = d.progress();
        EXPECT_EQ(statusBox, &p.Text1);
        EXPECT_FALSE(d.browser().isVisible());
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(p.Timer1.interval(), 1);
        EXPECT_EQ(p.StatusLabel[0].caption(), QStringLiteral("Please wait..."));
        EXPECT_EQ(p.StatusLabel[1].caption(), QStringLiteral("Please wait..."));
        EXPECT_EQ(p.Picture3.Control::width(), 0);
        EXPECT_EQ(p.Picture4.Control::width(), 0);
        // The first tick, before the library's first record, still shows the new run's start.
        p.Timer1_Timer();
        EXPECT_EQ(p.StatusLabel[0].caption(), QStringLiteral("Please wait..."));
        EXPECT_EQ(p.Picture3.Control::width(), 0);
        EXPECT_EQ(p.Picture4.Control::width(), 0);
        EXPECT_FALSE(d.forms->idle());
        // The main window's commands are inert: neither the exit nor the action command acts.
        EXPECT_NO_THROW(d.main().Exit2_Click());
        EXPECT_NO_THROW(d.main().Exitlabel_Click(1));
        d.main().Unpack2_Click();
        EXPECT_EQ(d.dialogs.modals.size(), 1u); // only the browser's own showing
    };
    d.openBrowser([&] { d.browser().Ok2_Click(); });

    ASSERT_TRUE(ran);
    EXPECT_EQ(d.unzipCalls(), (QStringList{
                                  QStringLiteral("addUNZIP_ArchiveName(%1)").arg(d.archivePath()),
                                  QStringLiteral("addUNZIP_RestoreStructure(-1)"),
                                  QStringLiteral("addUNZIP_ExtractTo(%1)").arg(folder),
                                  QStringLiteral("addUNZIP_Overwrite(11)"),
                                  QStringLiteral("addUNZIP_SetWindowHandle()"),
                                  QStringLiteral("addUNZIP()"),
                              }));
    EXPECT_FALSE(d.progress().isVisible());
    EXPECT_EQ(d.progress().Timer1.interval(), 0);
    EXPECT_TRUE(d.forms->idle());
    EXPECT_FALSE(d.progress().libraryCallActive());
    EXPECT_TRUE(d.dialogs.boxes.empty());
}

enum class Archive { Missing, Folder, Hidden };

void PrintTo(Archive archive, std::ostream* os)
{
    *os << (archive == Archive::Missing ? "missing" : archive == Archive::Folder ? "folder" : "hidden");
}

class MissingArchiveTest : public ::testing::TestWithParam<Archive> {};

TEST_P(MissingArchiveTest, SaysSoInTheMessageWindowAndCallsNothing)
{
    UnpackDisc d;
    QString package = test::kPackage;
    switch (GetParam()) {
    case Archive::Missing: break;
    case Archive::Folder: QDir().mkpath(d.archivePath()); break;
    case Archive::Hidden:
        package = QStringLiteral("PACKAGES\\.DEMO.ZIP");
        test::writeFile(d.disc.path(QStringLiteral("PACKAGES/.DEMO.ZIP")), "zip");
        break;
    }
    d.selectPackage(package);
    const QString archive = platform::resolvePath(d.main().Text1.text(), package);

    d.openBrowser([&] { d.browser().Oklabel_Click(0); });

    EXPECT_EQ(d.forms->initFrm().Label1[0].caption(), QStringLiteral("Error: Can't find ") + archive);
    EXPECT_EQ(d.forms->initFrm().Label1[1].caption(), QStringLiteral("Error: Can't find ") + archive);
    EXPECT_TRUE(d.forms->initFrm().isVisible());
    EXPECT_FALSE(d.browser().isVisible());
    EXPECT_FALSE(d.progress().isVisible());
    EXPECT_EQ(d.progress().Timer1.interval(), 0);
    EXPECT_TRUE(d.unzipCalls().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Archives, MissingArchiveTest,
                         ::testing::Values(Archive::Missing, Archive::Folder, Archive::Hidden),
                         [](const ::testing::TestParamInfo<Archive>& tested) {
                             switch (tested.param) {
                             case Archive::Missing: return "Missing";
                             case Archive::Folder: return "Folder";
                             case Archive::Hidden: return "Hidden";
                             }
                             return "";
                         });

TEST(ExtractionRunTest, MissingArchiveMessageNamesTheBaseFolderAndPackage)
{
    UnpackDisc d;
    d.openBrowser([&] { d.browser().Ok2_Click(); });
    EXPECT_EQ(d.forms->initFrm().Label1.caption(), QStringLiteral("Error: Can't find ") + d.main().Text1.text() +
                                                       QStringLiteral("PACKAGES") + QDir::separator() +
                                                       QStringLiteral("DEMO.ZIP"));
}

TEST(ExtractionRunTest, ReadOnlyArchiveCountsAsFound)
{
    UnpackDisc d;
    test::writeFile(d.archivePath(), "zip");
    QFile::setPermissions(d.archivePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    d.openBrowser([&] { d.browser().Ok2_Click(); });
    EXPECT_TRUE(d.unzipCalls().contains(QStringLiteral("addUNZIP()")));
}

struct TickCase {
    const char* record;
    const char* status;
    double first, second;
    const char* total;
};

TEST(StatusDisplayTest, TickTurnsTheRecordIntoLabelsAndFills)
{
    UnpackDisc d;
    unpack::UnzipFrm& p = d.progress();
    // clang-format off
    const TickCase cases[] = {
        {"a|b|c|setup.exe|e|f|50|",          "SETUP.EXE", test::kFirstTrack / 2, 777, "Text2"},
        {"1|2|3|data.txt|5|6|0|8|9|200|50|", "DATA.TXT",  0, test::kSecondTrack / 4, "200"},
        {"1|2|3|x|5|6|100|8|9|8|3|",         "X",         test::kFirstTrack, test::kSecondTrack * 0.38, "8"},
        {"a|b|c|",                           "BEFORE",    111, 777, "Text2"},  // nothing changes
        {"a|b|c|d|e|f|75",                   "D",         111, 777, "Text2"},
        {"a|b|c|d|e|f|-5|h|i|0|9|",          "D",         111, 777, "0"},      // ignored numbers
    };
    // clang-format on
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.record);
        p.StatusLabel.setCaption(QStringLiteral("BEFORE"));
        p.Picture3.setWidth(111);
        p.Picture4.setWidth(777);
        p.Text2.setText(QStringLiteral("Text2"));
        p.Text1.setText(QString::fromUtf8(c.record));
        p.Timer1_Timer();
        EXPECT_EQ(p.StatusLabel[0].caption(), QString::fromUtf8(c.status));
        EXPECT_EQ(p.StatusLabel[1].caption(), QString::fromUtf8(c.status));
        EXPECT_DOUBLE_EQ(p.Picture3.Control::width(), c.first);
        EXPECT_DOUBLE_EQ(p.Picture4.Control::width(), c.second);
        EXPECT_EQ(p.Text2.text(), QString::fromUtf8(c.total));
    }
}

TEST(ExtractionRunTest, FailedRunIsReportedAfterTheProgressWindowCloses)
{
    UnpackDisc d;
    test::writeFile(d.archivePath(), "zip");
    d.disc.unzip.outcome = {UnzipRunOutcome::Result::Failed, QStringLiteral("docs/readme.txt"),
                            QStringLiteral("the entry is damaged (checksum mismatch)")};
    bool closedFirst = false;
    d.dialogs.onCritical = [&](const test::DialogRecorder::Box&) {
        closedFirst = !d.progress().isVisible() && d.progress().Timer1.interval() == 0;
    };
    d.openBrowser([&] { d.browser().Ok2_Click(); });

    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(closedFirst);
    const QString text = d.dialogs.boxes[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("failed"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("docs/readme.txt"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("checksum mismatch"))) << text.toStdString();

    // A cancelled or finished run says nothing.
    for (const auto result : {UnzipRunOutcome::Result::Aborted, UnzipRunOutcome::Result::Finished}) {
        d.dialogs.boxes.clear();
        d.disc.unzip.outcome = {result, {}, {}};
        d.openBrowser([&] { d.browser().Ok2_Click(); });
        EXPECT_TRUE(d.dialogs.boxes.empty());
    }

    // A finished run that had to read past a damaged directory says so in the message window,
    // with no failure box.
    d.forms->initFrm().Label1[0].setCaption(QString());
    d.disc.unzip.outcome = {UnzipRunOutcome::Result::Finished, {}, {}, 2, true};
    d.openBrowser([&] { d.browser().Ok2_Click(); });
    EXPECT_TRUE(d.dialogs.boxes.empty());
    // On a line of its own, below where the files went, so that a long folder name shortened in
    // the middle cannot take the sentence with it.
    EXPECT_EQ(d.forms->initFrm().Label1[0].caption(),
              QStringLiteral("Unpacked 2 files into %1\nThe archive's directory was damaged, but all its entries "
                             "were recovered.")
                  .arg(d.chosenFolder()));
}

// An entry's name is the archive's to choose: shown in the failure box and the status line, it
// must neither reverse the sentence around it nor add lines.
TEST(ExtractionRunTest, NamesInTheFailureBoxAndTheStatusLineAreShownAsText)
{
    UnpackDisc d;
    test::writeFile(d.archivePath(), "zip");
    const QString hostile = QString::fromUtf8("invoice\u202Etxt.exe\nThe extraction finished.");
    d.disc.unzip.outcome = {UnzipRunOutcome::Result::Failed, hostile,
                            QStringLiteral("refused for safety: \"%1\" is a link").arg(hostile)};
    d.disc.unzip.onRun = [&](QObject*) {
        d.progress().Text1.setText(QStringLiteral("UNZIP|a.zip|1|%1|1|0|0|EXTRACTING||1|0|").arg(hostile));
        d.progress().Timer1_Timer();
        EXPECT_EQ(d.progress().StatusLabel[0].caption(),
                  QStringLiteral("INVOICE\\u202ETXT.EXE\\u000ATHE EXTRACTION FINISHED."));
    };
    d.openBrowser([&] { d.browser().Ok2_Click(); });

    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    const QString text = d.dialogs.boxes[0].text;
    EXPECT_FALSE(text.contains(QChar(0x202E))) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\n')), 2) << "only the box's own blank line: " << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("invoice\\u202Etxt.exe\\u000AThe extraction finished.")), 2)
        << text.toStdString();
}

TEST(ExtractionRunTest, CancelLiftsTheGuardAtOnceAndNoRunStartsInsideTheAbortedCall)
{
    UnpackDisc d;
    test::writeFile(d.archivePath(), "zip");
    d.disc.unzip.onRun = [&](QObject*) {
        unpack::UnzipFrm& p = d.progress();
        p.Picture3.setWidth(900);
        p.Picture4.setWidth(300);
        p.Cancellabel_Click(1);
        EXPECT_EQ(d.unzipCalls().last(), QStringLiteral("addUNZIP_Abort(-1)"));
        EXPECT_EQ(p.Timer1.interval(), 0);
        EXPECT_EQ(p.Picture3.Control::width(), 0);
        EXPECT_EQ(p.Picture4.Control::width(), 0);
        EXPECT_FALSE(p.isVisible());
        EXPECT_TRUE(d.forms->idle());

        // The aborted call has not returned yet: a second run must not start inside it.
        EXPECT_TRUE(p.libraryCallActive());
        const qsizetype callsBefore = d.unzipCalls().size();
        d.openBrowser([&] { d.browser().Ok2_Click(); });
        EXPECT_EQ(d.unzipCalls().size(), callsBefore);
        EXPECT_FALSE(d.browser().isVisible());
        EXPECT_TRUE(d.forms->initFrm().isVisible());
    };
    d.openBrowser([&] { d.browser().Ok2_Click(); });

    EXPECT_EQ(d.unzipCalls().count(QStringLiteral("addUNZIP()")), 1);
    EXPECT_FALSE(d.progress().isVisible());
    EXPECT_EQ(d.progress().Timer1.interval(), 0);
    EXPECT_FALSE(d.progress().libraryCallActive());
    EXPECT_TRUE(d.dialogs.boxes.empty());

    // Once the call has returned, the next run goes ahead.
    d.disc.unzip.onRun = nullptr;
    d.openBrowser([&] { d.browser().Ok2_Click(); });
    EXPECT_EQ(d.unzipCalls().count(QStringLiteral("addUNZIP()")), 2);
}

// ---- the real extraction layer -------------------------------------------------------------

QString fileIn(const QTemporaryDir& dir, const char* relative)
{
    return QDir(dir.path()).filePath(QString::fromUtf8(relative));
}

TEST(RealExtractionTest, RestoresFoldersAndReplacesExistingFiles)
{
    UnpackDisc d(UnpackDisc::Library::Real);
    QByteArray binary(70000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) % 251);
    const std::vector<test::ZipEntry> entries = {
        {QStringLiteral("Readme.txt"), "top level\r\n"},
        {QStringLiteral("Docs/"), {}},
        {QStringLiteral("Docs/Guide.txt"), "guide"},
        {QStringLiteral("Docs/Deep/Deeper/data.bin"), binary},
        {QStringLiteral("Empty/"), {}},
    };
    QDir().mkpath(QFileInfo(d.archivePath()).path());
    ASSERT_TRUE(test::writeZip(d.archivePath(), entries));
    test::writeFile(fileIn(d.target, "Docs/Guide.txt"), "an older guide that is longer than the new one");

    int ticks = 0;
    QObject::connect(&d.progress().Timer1, &windowkit::Timer::timer, [&] { ++ticks; });
    d.openBrowser([&] { d.browser().Ok2_Click(); });

    EXPECT_TRUE(d.dialogs.boxes.empty());
    EXPECT_EQ(test::readFile(fileIn(d.target, "Readme.txt")), QByteArray("top level\r\n"));
    EXPECT_EQ(test::readFile(fileIn(d.target, "Docs/Guide.txt")), QByteArray("guide"));
    EXPECT_EQ(test::readFile(fileIn(d.target, "Docs/Deep/Deeper/data.bin")), binary);
    EXPECT_TRUE(QFileInfo(fileIn(d.target, "Empty")).isDir());
    EXPECT_GT(ticks, 0);
    EXPECT_FALSE(d.progress().isVisible());
    EXPECT_EQ(d.progress().Timer1.interval(), 0);
}

// Files of the package that are already in the chosen folder: one question before anything is
// written, naming how many and where; each answer does what it says.
struct ExistingCase {
    const char* name;
    int answer; // index into the question's answers, or -1 when no question may come
    bool folderHoldsOldFiles;
    // What the folder holds afterwards.
    const char* readme;
    const char* guide;
    bool newFileWritten;
    int filesWritten; // as the finished run reports it; -1 for no report
};

class ExistingFilesTest : public ::testing::TestWithParam<ExistingCase> {};

TEST_P(ExistingFilesTest, AsksOnceAndDoesWhatTheAnswerSays)
{
    const ExistingCase& c = GetParam();
    UnpackDisc d(UnpackDisc::Library::Real);
    QDir().mkpath(QFileInfo(d.archivePath()).path());
    ASSERT_TRUE(test::writeZip(d.archivePath(), {{QStringLiteral("Readme.txt"), "new readme"},
                                                 {QStringLiteral("Docs/"), {}},
                                                 {QStringLiteral("Docs/Guide.txt"), "new guide"},
                                                 {QStringLiteral("Docs/New.txt"), "new file"}}));
    if (c.folderHoldsOldFiles) {
        test::writeFile(fileIn(d.target, "Readme.txt"), "old readme");
        test::writeFile(fileIn(d.target, "Docs/Guide.txt"), "old guide");
        // Another letter case is another file here, and the run writes beside it.
        test::writeFile(fileIn(d.target, "docs/NEW.TXT"), "another file");
    }
    d.dialogs.answer = c.answer;
    d.openBrowser([&] { d.browser().Ok2_Click(); });

    if (c.answer < 0) {
        EXPECT_TRUE(d.dialogs.questions.empty());
    } else {
        ASSERT_EQ(d.dialogs.questions.size(), 1u);
        const test::DialogRecorder::Question& q = d.dialogs.questions[0];
        EXPECT_TRUE(q.text.contains(QStringLiteral("2 files"))) << q.text.toStdString();
        EXPECT_TRUE(q.text.contains(d.chosenFolder())) << q.text.toStdString();
        EXPECT_EQ(q.answers, (QStringList{"Replace", "Keep existing files", "Cancel"}));
        EXPECT_EQ(q.escapeAnswer, 2) << "Esc must write nothing";
        EXPECT_NE(q.defaultAnswer, 0) << "Enter alone must not replace files";
    }
    EXPECT_EQ(test::readFile(fileIn(d.target, "Readme.txt")), QByteArray(c.readme));
    EXPECT_EQ(test::readFile(fileIn(d.target, "Docs/Guide.txt")), QByteArray(c.guide));
    EXPECT_EQ(QFileInfo::exists(fileIn(d.target, "Docs/New.txt")), c.newFileWritten);
    EXPECT_TRUE(d.dialogs.boxes.empty());
    EXPECT_FALSE(d.progress().isVisible());
    EXPECT_EQ(d.progress().Timer1.interval(), 0);
    // Where the files went, when they went anywhere.
    if (c.filesWritten < 0) {
        EXPECT_FALSE(d.forms->initFrm().isVisible());
    } else {
        EXPECT_EQ(d.forms->initFrm().Label1[0].caption(),
                  QStringLiteral("Unpacked %1 %2 into %3")
                      .arg(c.filesWritten)
                      .arg(c.filesWritten == 1 ? QStringLiteral("file") : QStringLiteral("files"), d.chosenFolder()));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, ExistingFilesTest, ::testing::Values(
    ExistingCase{"no_existing_files_no_question", -1, false, "new readme", "new guide", true, 3},
    ExistingCase{"replace", 0, true, "new readme", "new guide", true, 3},
    ExistingCase{"keep_existing_files", 1, true, "old readme", "old guide", true, 1},
    ExistingCase{"cancel_writes_nothing", 2, true, "old readme", "old guide", false, -1}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// An archive that cannot be read cannot say which files it would replace: no question, and the
// run itself says why it failed, writing nothing.
TEST(RealExtractionTest, UnreadableArchiveAsksNothingAndFails)
{
    UnpackDisc d(UnpackDisc::Library::Real);
    test::writeFile(d.archivePath(), QByteArray(4096, 'z'));
    test::writeFile(fileIn(d.target, "Readme.txt"), "old readme");
    d.openBrowser([&] { d.browser().Ok2_Click(); });

    EXPECT_TRUE(d.dialogs.questions.empty());
    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    EXPECT_EQ(d.dialogs.boxes[0].title, QStringLiteral("Extraction failed"));
    EXPECT_EQ(test::readFile(fileIn(d.target, "Readme.txt")), QByteArray("old readme"));
    EXPECT_EQ(QDir(d.target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Readme.txt")});
}

TEST(RealExtractionTest, DamagedArchiveEndsInTheFailureBoxAndKeepsWhatWasWritten)
{
    UnpackDisc d(UnpackDisc::Library::Real);
    QDir().mkpath(QFileInfo(d.archivePath()).path());
    QByteArray noise(200000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    ASSERT_TRUE(test::writeZip(d.archivePath(),
                               {{QStringLiteral("first.txt"), "first"}, {QStringLiteral("second.bin"), noise}}));
    // Damage the second entry's data: its headers still read, its content fails.
    QByteArray bytes = test::readFile(d.archivePath());
    const qsizetype second = bytes.indexOf("PK\x03\x04", 4);
    ASSERT_GT(second, 0);
    for (qsizetype i = second + 1000; i < second + 1064; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    test::writeFile(d.archivePath(), bytes);

    d.openBrowser([&] { d.browser().Ok2_Click(); });

    ASSERT_EQ(d.dialogs.boxes.size(), 1u);
    const QString text = d.dialogs.boxes[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("failed"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("second.bin"))) << text.toStdString();
    EXPECT_EQ(test::readFile(fileIn(d.target, "first.txt")), QByteArray("first"));
    EXPECT_FALSE(d.progress().isVisible());
    EXPECT_EQ(d.progress().Timer1.interval(), 0);
}

// Counting the files a run would replace reads the whole of an archive whose directory is
// damaged: the progress window is up meanwhile, the main window inert, and Cancel ends it with
// no question asked and nothing written. Here one entry whose end is never found, in front of
// gigabytes of a sparse file.
TEST(RealExtractionTest, CancelWhileCountingExistingFilesAsksNothingAndWritesNothing)
{
    UnpackDisc d(UnpackDisc::Library::Real);
    QDir().mkpath(QFileInfo(d.archivePath()).path());
    QByteArray header("PK\x03\x04\x14\x00\x08\x00", 8); // its sizes are left to a descriptor
    header += QByteArray(18, '\0');
    header += QByteArray("\x08\x00\x00\x00open.bin", 12);
    test::writeFile(d.archivePath(), header);
    ASSERT_EQ(::truncate(QFile::encodeName(d.archivePath()).constData(), off_t(16) << 30), 0);
    test::writeFile(fileIn(d.target, "open.bin"), "old");

    bool cancelled = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        unpack::UnzipFrm& p = d.progress();
        if (cancelled || !p.isVisible() || !p.libraryCallActive())
            return;
        cancelled = true;
        EXPECT_EQ(p.Timer1.interval(), 1);
        EXPECT_FALSE(d.forms->idle());
        p.Cancel2_Click();
    });
    watch.start(1);
    d.openBrowser([&] { d.browser().Ok2_Click(); });
    watch.stop();

    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(d.dialogs.questions.empty());
    EXPECT_TRUE(d.dialogs.boxes.empty());
    EXPECT_FALSE(d.progress().isVisible());
    EXPECT_TRUE(d.forms->idle());
    EXPECT_EQ(test::readFile(fileIn(d.target, "open.bin")), QByteArray("old"));
}

struct CancelCase {
    const char* name;
    test::ZipShape shape;
    bool inHeaderPass; // cancelled before any entry is written, else while the large one is
    int manyFiles = 0; // small files after the first, which lengthen a header pass over the directory
};

class RealCancel : public ::testing::TestWithParam<CancelCase> {};

// Cancel stops the run in either pass and whatever the archive's layout, and a cancelled run
// ends quietly: no box, even where the run stopped in the middle of an entry.
TEST_P(RealCancel, ReturnsQuietlyAndKeepsWhatWasWritten)
{
    const CancelCase& c = GetParam();
    UnpackDisc d(UnpackDisc::Library::Real);
    // Zeros inflate 1000:1: without a directory the header pass inflates the large entry to find
    // the one after it.
    constexpr std::int64_t kBig = std::int64_t(256) << 20;
    QDir().mkpath(QFileInfo(d.archivePath()).path());
    std::vector<test::ZipEntry> entries{{QStringLiteral("small.txt"), "small"}};
    for (int i = 0; i < c.manyFiles; ++i)
        entries.push_back({QStringLiteral("many/%1.txt").arg(i), "x"});
    entries.push_back({QStringLiteral("big.bin"), {}, kBig});
    entries.push_back({QStringLiteral("last.txt"), "last"});
    ASSERT_TRUE(test::writeZip(d.archivePath(), entries, c.shape));

    bool cancelled = false;
    QString recordAtCancel;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        unpack::UnzipFrm& p = d.progress();
        if (cancelled || !p.isVisible() || !p.libraryCallActive())
            return;
        // The header pass reports nothing; the data pass reports each entry as it goes.
        const bool due = c.inHeaderPass ? !p.Text1.text().startsWith(QStringLiteral("UNZIP|"))
                                        : p.StatusLabel.caption() == QStringLiteral("BIG.BIN");
        if (due) {
            cancelled = true;
            recordAtCancel = p.Text1.text();
            p.Cancel2_Click();
        }
    });
    watch.start(1);
    d.openBrowser([&] { d.browser().Ok2_Click(); });
    watch.stop();

    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(d.dialogs.boxes.empty()) << d.dialogs.boxes[0].text.toStdString();
    EXPECT_FALSE(d.progress().libraryCallActive());
    EXPECT_FALSE(d.progress().isVisible());
    EXPECT_EQ(d.progress().Timer1.interval(), 0);
    EXPECT_TRUE(d.forms->idle());
    EXPECT_FALSE(QFileInfo::exists(fileIn(d.target, "last.txt")));
    const QFileInfo big(fileIn(d.target, "big.bin"));
    if (c.inHeaderPass) {
        EXPECT_FALSE(recordAtCancel.startsWith(QStringLiteral("UNZIP|"))) << recordAtCancel.toStdString();
        EXPECT_FALSE(QFileInfo::exists(fileIn(d.target, "small.txt")));
        EXPECT_FALSE(big.exists());
    } else {
        EXPECT_EQ(test::readFile(fileIn(d.target, "small.txt")), QByteArray("small"));
        // The large entry was not complete: nothing of it is left under its name.
        EXPECT_FALSE(big.exists());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RealExtractionTest, RealCancel, ::testing::Values(
    CancelCase{"with_directory_in_the_header_pass", {}, true, 50000},
    CancelCase{"with_directory_in_the_data_pass", {}, false},
    CancelCase{"no_directory_in_the_header_pass", {true, false}, true},
    CancelCase{"no_directory_in_the_data_pass", {true, false}, false}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

} // namespace
} // namespace tavimo
