// The extraction layer through its addUNZIP functions, on real ZIP files in temporary folders:
// what lands on disk, the status records, the nested event loop, abort, and the archives and
// targets that must make a run fail without writing outside the chosen folder.
#include "foldertree.h"
#include "statuscollector.h"
#include "zipbuilder.h"

#include "unziplib/addunzip.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>

namespace tavimo::test {
namespace {

QByteArray textBytes(int size)
{
    QByteArray out;
    for (int line = 0; out.size() < size; ++line)
        out += "line " + QByteArray::number(line) + " of some compressible text\n";
    return out.left(size);
}

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char& c : out)
        c = char(gen.generate() & 0xFF);
    return out;
}

class AddUnzip : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return tmp.filePath(relative); }

    int32_t extract(const QString& archive, const QString& target, QObject* status = nullptr, int16_t restore = -1,
                    int16_t overwrite = kUnzipReplaceExisting)
    {
        addUNZIP_ArchiveName(QFile::encodeName(archive).constData());
        addUNZIP_RestoreStructure(restore);
        addUNZIP_ExtractTo(QFile::encodeName(target).constData());
        addUNZIP_Overwrite(overwrite);
        addUNZIP_SetWindowHandle(status);
        return addUNZIP();
    }

    QString makeZip(const QString& name, const std::vector<ZipMember>& members)
    {
        const QString path = at(name);
        EXPECT_TRUE(writeBytes(path, buildZip(members)));
        return path;
    }

    QTemporaryDir tmp;
};

TEST_F(AddUnzip, RestoresNestedFoldersByteForByte)
{
    // An archive as Info-ZIP makes it, from a real tree.
    const QString source = at("source");
    const std::map<QString, QByteArray> files = {
        {"docs/readme.txt", textBytes(20000)},
        {"bin/data/blob.bin", randomBytes(300000, 7)},
        {"deep/a/b/c/d.txt", "deep\n"},
        {"empty.txt", ""},
    };
    for (const auto& [name, data] : files) {
        QDir().mkpath(QFileInfo(source + '/' + name).path());
        ASSERT_TRUE(writeBytes(source + '/' + name, data));
    }
    QDir().mkpath(source + "/emptydir");
    ASSERT_EQ(::symlink("docs/readme.txt", QFile::encodeName(source + "/readme-link").constData()), 0);
    QProcess zip;
    zip.setWorkingDirectory(source);
    zip.start("zip", {"-r", "-q", "-y", at("package.zip"), "."});
    if (!zip.waitForStarted())
        GTEST_SKIP() << "the zip program is not installed";
    ASSERT_TRUE(zip.waitForFinished());
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();

    // The chosen folder is reached through a link and named in another case, as the browser shows
    // it; the files must land in the real folder.
    QDir().mkpath(at("real"));
    ASSERT_EQ(::symlink("real", QFile::encodeName(at("linked")).constData()), 0);

    EXPECT_EQ(extract(at("package.zip"), at("LINKED") + '/'), kUnzipFinished)
        << addUNZIP_LastOutcome().reason.toStdString();
    EXPECT_EQ(addUNZIP_LastOutcome().result, UnzipOutcome::Result::Finished);
    EXPECT_EQ(snapshot(at("real")), snapshot(source)) << "extracted:\n" << show(snapshot(at("real")));
    EXPECT_FALSE(QFileInfo::exists(at("LINKED")));
}

TEST_F(AddUnzip, FlattensWhenStructureIsNotRestored)
{
    const QString zip = makeZip("flat.zip", {ZipMember::folder("a/"), ZipMember::file("a/b/one.txt", "one"),
                                             ZipMember::file("two.txt", textBytes(5000), true)});
    EXPECT_EQ(extract(zip, at("target"), nullptr, 0), kUnzipFinished);
    const std::map<QString, QString> expected = {
        {"one.txt", QString::fromLatin1(QCryptographicHash::hash("one", QCryptographicHash::Md5).toHex())},
        {"two.txt", QString::fromLatin1(QCryptographicHash::hash(textBytes(5000), QCryptographicHash::Md5).toHex())}};
    EXPECT_EQ(snapshot(at("target")), expected) << show(snapshot(at("target")));
}

TEST_F(AddUnzip, OverwriteModeDecidesAboutExistingFiles)
{
    const QString zip = makeZip("new.zip", {ZipMember::file("dir/file.txt", "new content")});
    const QString existing = at("target/dir/file.txt");
    QDir().mkpath(at("target/dir"));
    ASSERT_TRUE(writeBytes(existing, "old"));
    QFile::setPermissions(existing, QFile::ReadOwner | QFile::ReadGroup); // a file copied from a disc

    StatusCollector status;
    EXPECT_EQ(extract(zip, at("target"), &status, -1, kUnzipKeepExisting), kUnzipFinished);
    EXPECT_EQ(readAll(existing), "old");
    ASSERT_FALSE(status.records.isEmpty());
    EXPECT_TRUE(std::any_of(status.records.begin(), status.records.end(),
                            [](const QString& r) { return recordField(r, 8) == "SKIPPED"; }));
    EXPECT_EQ(recordField(status.records.last(), 11), recordField(status.records.last(), 10));

    EXPECT_EQ(extract(zip, at("target"), nullptr, -1, kUnzipReplaceExisting), kUnzipFinished);
    EXPECT_EQ(readAll(existing), "new content");

    // An entry kept out of the way is still read and checked: its damage fails the run.
    for (const int size : {100, 600000}) {
        SCOPED_TRACE(size);
        ZipMember damaged = ZipMember::file("dir/file.txt", textBytes(size), true);
        damaged.crc = 0x12345678;
        const QString bad = makeZip("bad.zip", {damaged});
        EXPECT_EQ(extract(bad, at("target"), nullptr, -1, kUnzipKeepExisting), kUnzipFailed);
        EXPECT_TRUE(addUNZIP_LastOutcome().reason.contains("CRC")) << addUNZIP_LastOutcome().reason.toStdString();
        EXPECT_EQ(readAll(existing), "new content");
    }

    // An existing link in the file's place is replaced, not written through.
    ASSERT_TRUE(writeBytes(at("elsewhere.txt"), "elsewhere"));
    QFile::remove(existing);
    ASSERT_EQ(::symlink(QFile::encodeName(at("elsewhere.txt")).constData(), QFile::encodeName(existing).constData()),
              0);
    EXPECT_EQ(extract(zip, at("target"), nullptr, -1, kUnzipReplaceExisting), kUnzipFinished);
    EXPECT_FALSE(QFileInfo(existing).isSymLink());
    EXPECT_EQ(readAll(existing), "new content");
    EXPECT_EQ(readAll(at("elsewhere.txt")), "elsewhere");
}

TEST_F(AddUnzip, StatusRecordsFollowTheRun)
{
    const QByteArray big = textBytes(3 << 20);
    const QString zip =
        makeZip("status.zip", {ZipMember::file("first.txt", textBytes(1000)), ZipMember::folder("nested/"),
                               ZipMember::file("nested/second.bin", big, true), ZipMember::file("empty.txt", "")});
    StatusCollector status;
    ASSERT_EQ(extract(zip, at("target"), &status), kUnzipFinished);
    ASSERT_FALSE(status.records.isEmpty());

    const qint64 total = 1000 + big.size();
    qint64 lastDone = 0;
    int lastIndex = 0;
    for (const QString& record : status.records) {
        SCOPED_TRACE(record.toStdString());
        ASSERT_GE(record.count('|'), 11);
        EXPECT_EQ(recordField(record, 1), "UNZIP");
        EXPECT_EQ(recordField(record, 2), zip);
        EXPECT_EQ(recordField(record, 5), "4");
        EXPECT_EQ(recordField(record, 10).toLongLong(), total);
        const qint64 done = recordField(record, 11).toLongLong();
        EXPECT_GE(done, lastDone);
        EXPECT_LE(done, total);
        lastDone = done;
        const int index = recordField(record, 3).toInt();
        EXPECT_GE(index, lastIndex);
        lastIndex = index;
        bool isNumber = false;
        const double percent = recordField(record, 7).toDouble(&isNumber);
        EXPECT_TRUE(isNumber);
        EXPECT_GE(percent, 0.0);
        EXPECT_LE(percent, 100.0);
    }
    for (const char* name : {"first.txt", "nested/", "nested/second.bin", "empty.txt"}) {
        EXPECT_TRUE(std::any_of(status.records.begin(), status.records.end(),
                                [&](const QString& r) {
                                    return recordField(r, 4) == name && recordField(r, 7) == "100" &&
                                           recordField(r, 8) == "DONE";
                                }))
            << "no final record for " << name;
    }
    const QString& last = status.records.last();
    EXPECT_EQ(recordField(last, 8), "FINISHED");
    EXPECT_EQ(recordField(last, 11).toLongLong(), total);
    EXPECT_EQ(readAll(at("target/nested/second.bin")), big);

    // An archive without data has a total of 0.
    status.records.clear();
    const QString empty = makeZip("empty.zip", {ZipMember::folder("d/"), ZipMember::file("d/e.txt", "")});
    ASSERT_EQ(extract(empty, at("target2"), &status), kUnzipFinished);
    ASSERT_FALSE(status.records.isEmpty());
    EXPECT_EQ(recordField(status.records.last(), 10), "0");
    EXPECT_EQ(recordField(status.records.last(), 11), "0");
    EXPECT_TRUE(QFileInfo(at("target2/d/e.txt")).isFile());
}

TEST_F(AddUnzip, EventLoopRunsAndAbortStopsInsideALargeEntry)
{
    constexpr qint64 kBig = qint64(512) << 20;
    const QString zip = at("large.zip");
    ASSERT_TRUE(writeZipWithLargeEntry(zip, kBig));

    // The cancel button's way: a timer tick during the call sees the large entry under way and
    // aborts, as the progress window's cancel handler would.
    StatusCollector status;
    bool largeEntryUnderway = false;
    status.onRecord = [&](const QString& r) {
        if (recordField(r, 4) == "big.bin" && recordField(r, 11).toLongLong() > 100)
            largeEntryUnderway = true;
    };
    int ticks = 0;
    QElapsedTimer sinceAbort;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (largeEntryUnderway && !sinceAbort.isValid()) {
            addUNZIP_Abort(-1);
            sinceAbort.start();
        }
    });
    timer.start();
    const int32_t result = extract(zip, at("target"), &status);
    timer.stop();

    EXPECT_EQ(result, kUnzipAborted);
    ASSERT_TRUE(sinceAbort.isValid());
    EXPECT_LT(sinceAbort.elapsed(), 5000);
    EXPECT_GT(ticks, 0);
    const UnzipOutcome outcome = addUNZIP_LastOutcome();
    EXPECT_EQ(outcome.result, UnzipOutcome::Result::Aborted);
    EXPECT_EQ(outcome.entry, "big.bin");
    EXPECT_EQ(recordField(status.records.last(), 8), "ABORTED");

    // What was complete stays; the large file was not, so nothing is under its name, and no
    // temporary file is left either.
    EXPECT_EQ(readAll(at("target/small.txt")), "a small file before the large one\n");
    EXPECT_EQ(QDir(at("target")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"small.txt"});
}

TEST_F(AddUnzip, StrayAbortAndNestedCallDoNoHarm)
{
    // The exit command aborts without a run; a later run must not inherit it.
    addUNZIP_Abort(-1);
    addUNZIP_Abort(-1);

    const QByteArray data = textBytes(6 << 20);
    const QString zip = makeZip("nested.zip", {ZipMember::file("a.txt", "a"), ZipMember::file("b.bin", data, true),
                                               ZipMember::file("c.txt", "c")});
    auto* status = new StatusCollector;
    QPointer<StatusCollector> watch(status);
    int32_t nested = 0;
    status->onRecord = [&](const QString&) {
        if (nested != 0)
            return;
        // A handler nested in the call starts another run; and the status object goes away mid-run.
        nested = addUNZIP();
        QTimer::singleShot(0, [status] { delete status; });
    };
    EXPECT_EQ(extract(zip, at("target"), status), kUnzipFinished);
    EXPECT_EQ(nested, kUnzipBusy);
    EXPECT_EQ(addUNZIP_LastOutcome().result, UnzipOutcome::Result::Finished);
    EXPECT_EQ(readAll(at("target/b.bin")), data);
    EXPECT_EQ(readAll(at("target/c.txt")), "c");
    QCoreApplication::sendPostedEvents();
    delete watch.data();
}

struct HostileCase {
    const char* label;
    // outside: the absolute path of a folder beside the box that holds the target.
    std::function<std::vector<ZipMember>(const QByteArray& outside)> members;
    size_t refused;            // index of the member that must be reported
    bool linkInTarget = false; // the target already holds "pre", a link to the outside folder
};

TEST_F(AddUnzip, HostileEntriesAreRefusedAndNothingIsWritten)
{
    using M = ZipMember;
    // clang-format off
    const HostileCase cases[] = {
        {"dot-dot", [](auto&) { return std::vector{M::file("../../evil.txt", "x")}; }, 0},
        {"dot-dot after a good entry", [](auto&) { return std::vector{M::file("ok.txt", "ok"), M::file("a/../../../evil.txt", "x")}; }, 1},
        {"backslashes", [](auto&) { return std::vector{M::file("..\\..\\evil.txt", "x")}; }, 0},
        {"absolute", [](auto& o) { return std::vector{M::file((o + "/evil.txt").toStdString(), "x")}; }, 0},
        {"drive letter", [](auto&) { return std::vector{M::file("C:\\evil.txt", "x")}; }, 0},
        {"link to an absolute path, then a file through it",
         [](auto& o) { return std::vector{M::link("link", o), M::file("link/evil.txt", "x")}; }, 0},
        {"link climbing out, then a file through it",
         [](auto&) { return std::vector{M::link("link", "../../outside"), M::file("link/evil.txt", "x")}; }, 0},
        {"nested link climbing out", [](auto&) { return std::vector{M::link("sub/link", "../../../outside")}; }, 0},
        {"link with backslashes", [](auto&) { return std::vector{M::link("link", "..\\..\\outside")}; }, 0},
        {"link climbing back after a name", [](auto&) { return std::vector{M::link("link", "sub/../../..")}; }, 0},
        {"file through a link inside",
         [](auto&) { return std::vector{M::folder("sub/"), M::link("link", "sub"), M::file("link/evil.txt", "x")}; }, 2},
        {"file through a link already in the target",
         [](auto&) { return std::vector{M::file("pre/evil.txt", "x")}; }, 0, true},
    };
    // clang-format on
    int n = 0;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString target = dir.filePath("box/target");
        const QString outside = dir.filePath("outside");
        QDir().mkpath(target);
        QDir().mkpath(outside);
        if (c.linkInTarget) {
            ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(target + "/pre").constData()),
                      0);
        }
        const std::vector<ZipMember> members = c.members(QFile::encodeName(outside));
        const QString zip = dir.filePath("hostile.zip");
        ASSERT_TRUE(writeBytes(zip, buildZip(members)));
        const auto before = snapshot(dir.path());

        EXPECT_EQ(extract(zip, target), kUnzipFailed);
        const UnzipOutcome outcome = addUNZIP_LastOutcome();
        EXPECT_EQ(outcome.result, UnzipOutcome::Result::Failed);
        // The reader itself turns "\" in names into "/".
        EXPECT_EQ(outcome.entry, QString::fromStdString(members.at(c.refused).name).replace('\\', '/'));
        EXPECT_FALSE(outcome.reason.isEmpty());
        EXPECT_EQ(snapshot(dir.path()), before) << "after:\n" << show(snapshot(dir.path()));
        ++n;
    }
    EXPECT_EQ(n, int(std::size(cases)));
}

// A link whose ".." climbs through a folder of the archive leads out when that folder is itself
// made a link, before or after it; each ordering must be refused before anything is written.
TEST_F(AddUnzip, LinksThatWouldLeadOutAreRefusedWhateverTheOrderOfEntries)
{
    using M = ZipMember;
    std::vector<M> eightDots;
    for (const char* name :
         {"a", "a/b", "a/b/c", "a/b/c/d", "a/b/c/d/e", "a/b/c/d/e/f", "a/b/c/d/e/f/g", "a/b/c/d/e/f/g/h"})
        eightDots.push_back(M::link(name, "."));
    std::vector<M> rootChain{M::link("up", "a/b/c/d/e/f/g/h/../../../../../../../..")};
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
        rootChain.push_back(M::link(name, "."));
    const struct {
        const char* label;
        std::vector<M> members;
        size_t refused;
    } cases[] = {
        {"the folder made a link first", {M::link("d", "."), M::link("l", "d/../outside/keep.txt")}, 1},
        {"the folder made a link after", {M::link("l", "d/../outside/keep.txt"), M::link("d", ".")}, 1},
        {"a deeper folder made a link after", {M::link("l", "d/e/../../outside/keep.txt"), M::link("d/e", ".")}, 1},
        {"a chain of links to the root, after", rootChain, 1},
        {"a file between the two", {M::link("l", "d/../outside"), M::file("x.txt", "x"), M::link("d", ".")}, 2},
        {"links in its place nested to the end",
         [&] {
             std::vector<M> m{M::link("deep", "a/b/c/d/e/f/g/h/../../../../../../../../outside")};
             m.insert(m.end(), eightDots.begin(), eightDots.end());
             return m;
         }(),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        QDir().mkpath(target);
        QDir().mkpath(dir.filePath("outside"));
        const QString zip = dir.filePath("links.zip");
        ASSERT_TRUE(writeBytes(zip, buildZip(c.members)));
        const auto before = snapshot(dir.path());

        EXPECT_EQ(extract(zip, target), kUnzipFailed);
        const UnzipOutcome outcome = addUNZIP_LastOutcome();
        EXPECT_EQ(outcome.entry, QString::fromStdString(c.members.at(c.refused).name));
        EXPECT_TRUE(outcome.reason.startsWith(QStringLiteral("refused for safety"))) << outcome.reason.toStdString();
        EXPECT_EQ(snapshot(dir.path()), before) << "after:\n" << show(snapshot(dir.path()));
    }
}

// Hidden names for incomplete content cannot be known from an archive: entries named as they once
// were (the process id and a counter) neither make a later link fail nor lose their files to it.
TEST_F(AddUnzip, EntriesNamedLikeHiddenTemporariesAreOrdinaryFiles)
{
    std::vector<ZipMember> members;
    for (int i = 0; i < 300; ++i)
        members.push_back(
            ZipMember::file(QStringLiteral(".tavimo-%1-%2.part").arg(::getpid()).arg(i).toStdString(), "mine"));
    members.push_back(ZipMember::link("link", "elsewhere"));
    const QString zip = makeZip("names.zip", members);
    const QString target = at("target");
    QDir().mkpath(target);
    ASSERT_EQ(::symlink("old", QFile::encodeName(target + "/link").constData()), 0); // replaced through a hidden name

    ASSERT_EQ(extract(zip, target), kUnzipFinished) << addUNZIP_LastOutcome().reason.toStdString();
    EXPECT_EQ(linkText(target + "/link"), QStringLiteral("elsewhere"));
    const QStringList left = QDir(target).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(left.size(), 301);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(readAll(target + QStringLiteral("/.tavimo-%1-%2.part").arg(::getpid()).arg(i)), QByteArray("mine"))
            << i;
}

struct DamagedCase {
    const char* label;
    ZipMember bad;
    std::function<QByteArray(const QByteArray&)> mangle; // applied to the archive's bytes
    const char* entry;                                   // the entry reported
    const char* reasonWord;
    bool goodWritten;                  // "good.txt", before the bad entry, is extracted
    std::optional<QByteArray> badFile; // what stays of the bad entry; none: no file
};

TEST_F(AddUnzip, DamagedArchivesFailAndRemoveIncompleteFiles)
{
    const QByteArray data = textBytes(20000);
    auto declared = [&](uint64_t size) {
        ZipMember m = ZipMember::file("bad.bin", data, true);
        m.declaredSize = size;
        return m;
    };
    ZipMember badCrc = ZipMember::file("bad.bin", data);
    badCrc.crc = 0x12345678;
    // Large enough to reach the writer in many blocks rather than as one message.
    ZipMember badCrcLarge = ZipMember::file("bad.bin", textBytes(600000), true);
    badCrcLarge.crc = 0x12345678;
    auto keep = [](const QByteArray& bytes) { return bytes; };
    // Cut inside the bad entry's data, which leaves no central directory.
    auto truncate = [](const QByteArray& bytes) { return bytes.left(bytes.indexOf("bad.bin") + 7 + 500); };
    // clang-format off
    const DamagedCase cases[] = {
        {"bad checksum", badCrc, keep, "bad.bin", "CRC", true, std::nullopt},
        {"bad checksum, large deflated entry", badCrcLarge, keep, "bad.bin", "CRC", true, std::nullopt},
        {"data ends early", declared(30000), keep, "bad.bin", "damaged", true, std::nullopt},
        {"data longer than declared", declared(12345), keep, "bad.bin", "longer", true, std::nullopt},
        {"truncated archive", ZipMember::file("bad.bin", data), truncate, "bad.bin", "damaged", false, std::nullopt},
        {"larger than the free space", declared(uint64_t(1) << 50), keep, "", "free", false, std::nullopt},
        {"not a ZIP file", badCrc, [](const QByteArray&) { return QByteArray(4096, 'x'); }, "", "cannot open the archive", false, std::nullopt},
    };
    // clang-format on
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString zip = dir.filePath("package.zip");
        ASSERT_TRUE(writeBytes(zip, c.mangle(buildZip({ZipMember::file("good.txt", "good"), c.bad}))));
        const QString target = dir.filePath("target");

        StatusCollector status;
        EXPECT_EQ(extract(zip, target, &status), kUnzipFailed);
        const UnzipOutcome outcome = addUNZIP_LastOutcome();
        EXPECT_EQ(outcome.result, UnzipOutcome::Result::Failed);
        EXPECT_EQ(outcome.entry, c.entry);
        EXPECT_TRUE(outcome.reason.contains(c.reasonWord, Qt::CaseInsensitive)) << outcome.reason.toStdString();
        ASSERT_FALSE(status.records.isEmpty());
        EXPECT_EQ(recordField(status.records.last(), 8), "FAILED");
        EXPECT_EQ(recordField(status.records.last(), 4), c.entry);

        EXPECT_EQ(QFileInfo::exists(target + "/good.txt"), c.goodWritten);
        if (c.goodWritten) {
            EXPECT_EQ(readAll(target + "/good.txt"), "good");
        }
        EXPECT_EQ(QFileInfo::exists(target + "/bad.bin"), c.badFile.has_value());
        if (c.badFile) {
            EXPECT_EQ(readAll(target + "/bad.bin"), *c.badFile);
        }
        EXPECT_EQ(QDir(target).entryList(QDir::Hidden | QDir::Files).filter(".part").size(), 0)
            << "a temporary file was left";
    }

    // A missing archive is reported too.
    EXPECT_EQ(extract(at("missing.zip"), at("target")), kUnzipFailed);
    EXPECT_TRUE(addUNZIP_LastOutcome().reason.contains("missing.zip"));
}

TEST_F(AddUnzip, WriteFailureRemovesTheIncompleteFile)
{
    // A file size limit makes writes fail part-way, as a full disk does.
    const QString zip =
        makeZip("full.zip", {ZipMember::file("good.txt", "good"), ZipMember::file("big.bin", randomBytes(1 << 20, 3))});
    const QString target = at("target");
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 256 * 1024;
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int32_t result = extract(zip, target);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, kUnzipFailed);
    const UnzipOutcome outcome = addUNZIP_LastOutcome();
    EXPECT_EQ(outcome.entry, "big.bin");
    EXPECT_TRUE(outcome.reason.contains("cannot write")) << outcome.reason.toStdString();
    EXPECT_EQ(readAll(target + "/good.txt"), "good");
    EXPECT_FALSE(QFileInfo::exists(target + "/big.bin"));
}

bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

bool canCreateIn(const QString& folder)
{
    QFile probe(folder + "/probe");
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

TEST_F(AddUnzip, ReadOnlyTargetIsReported)
{
    const QString zip = makeZip("ro.zip", {ZipMember::file("a/b.txt", "b")});
    const QString target = at("readonly");
    QDir().mkpath(target);
    ::chmod(QFile::encodeName(target).constData(), 0555);
    // The superuser writes into any folder; an immutable one stops it too.
    bool immutable = false;
    if (canCreateIn(target))
        immutable = setImmutable(target, true);
    struct Restore {
        QString path;
        bool immutable;
        ~Restore()
        {
            if (immutable)
                setImmutable(path, false);
            ::chmod(QFile::encodeName(path).constData(), 0755);
        }
    } restore{target, immutable};
    if (canCreateIn(target))
        GTEST_SKIP() << "cannot make a folder read-only here";

    EXPECT_EQ(extract(zip, target), kUnzipFailed);
    const UnzipOutcome outcome = addUNZIP_LastOutcome();
    EXPECT_EQ(outcome.result, UnzipOutcome::Result::Failed);
    EXPECT_EQ(outcome.entry, "a/b.txt");
    EXPECT_TRUE(outcome.reason.contains("cannot create")) << outcome.reason.toStdString();
}

TEST_F(AddUnzip, CountsTheFilesItWrote)
{
    const QString zip =
        makeZip("count.zip", {ZipMember::folder("a/"), ZipMember::file("a/one.txt", "one"),
                              ZipMember::file("two.txt", textBytes(5000), true), ZipMember::link("a/link", "one.txt")});
    ASSERT_TRUE(writeBytes(at("target/two.txt"), "kept") ||
                (QDir().mkpath(at("target")) && writeBytes(at("target/two.txt"), "kept")));
    EXPECT_EQ(extract(zip, at("target"), nullptr, -1, kUnzipKeepExisting), kUnzipFinished);
    EXPECT_EQ(addUNZIP_LastOutcome().filesWritten, 1);
    EXPECT_EQ(extract(zip, at("target"), nullptr, -1, kUnzipReplaceExisting), kUnzipFinished);
    EXPECT_EQ(addUNZIP_LastOutcome().filesWritten, 2);
}

TEST_F(AddUnzip, CountsExistingFilesBeforeWritingAnything)
{
    const QString zip =
        makeZip("count.zip", {ZipMember::folder("dir/"), ZipMember::file("dir/old.txt", "new"),
                              ZipMember::file("dir/fresh.txt", "fresh"), ZipMember::file("Top.TXT", "top"),
                              ZipMember::file("dir/old.txt", "again"), ZipMember::link("dir/link", "old.txt"),
                              ZipMember::file("folder", "x")});
    auto count = [&](const QString& target, int16_t restore = -1) {
        addUNZIP_ArchiveName(QFile::encodeName(zip).constData());
        addUNZIP_RestoreStructure(restore);
        addUNZIP_ExtractTo(QFile::encodeName(target).constData());
        return addUNZIP_CountExisting();
    };
    EXPECT_EQ(count(at("missing")), 0);

    const QString target = at("target");
    QDir().mkpath(target + "/dir");
    QDir().mkpath(target + "/folder"); // a folder where the archive has a file: the run refuses, not replaces
    ASSERT_TRUE(writeBytes(target + "/dir/old.txt", "old"));
    ASSERT_TRUE(writeBytes(target + "/Top.TXT", "old top"));
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(target + "/dir/link").constData()), 0);
    const auto before = snapshot(target);
    EXPECT_EQ(count(target), 3);    // dir/old.txt once, Top.TXT, dir/link
    EXPECT_EQ(count(target, 0), 1); // flattened, only Top.TXT is there
    EXPECT_EQ(snapshot(target), before) << "counting wrote something";

    addUNZIP_ArchiveName(QFile::encodeName(at("nothing.zip")).constData());
    EXPECT_EQ(addUNZIP_CountExisting(), -1);

    // Counted as a run writes them: names decoded from their code page, and an archive whose
    // directory is damaged read by its local headers.
    ASSERT_TRUE(writeBytes(target + QString::fromUtf8("/GRÜßE.TXT"), "old"));
    QByteArray damaged = buildZip({ZipMember::file("GR\x9A\xE1"
                                                   "E.TXT",
                                                   "x"),
                                   ZipMember::file("Top.TXT", "top")});
    const QByteArray whole = damaged;
    damageDirectory(damaged);
    for (const auto& [label, bytes] : {std::pair{"directory intact", whole}, std::pair{"directory damaged", damaged}}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(writeBytes(zip, bytes));
        EXPECT_EQ(count(target), 2);
    }
}

// Where the directory is damaged, the count finds the entries by their local headers and passes
// over data that a descriptor ends without decoding it: data that no decoder could get through
// (here not deflate at all, elsewhere gigabytes of zeros) costs only its reading. An entry whose
// end cannot be found leaves the count unknown, not wrong.
TEST_F(AddUnzip, CountOfADamagedArchiveDecodesNoData)
{
    const QString target = at("target");
    QDir().mkpath(target);
    ASSERT_TRUE(writeBytes(target + "/Readme.txt", "old"));
    auto described = [](ZipMember::Descriptor descriptor) {
        ZipMember m = ZipMember::file("first.bin", randomBytes(100000, 7));
        m.method = 8;
        m.descriptor = descriptor;
        return m;
    };
    const struct {
        const char* label;
        ZipMember first;
        int64_t count;
    } cases[] = {
        {"its descriptor after it", described(ZipMember::Descriptor::Written), 1},
        {"its ZIP64 descriptor after it", described(ZipMember::Descriptor::Zip64), 1},
        {"no descriptor to be found", described(ZipMember::Descriptor::Missing), kUnzipCountUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray bytes = buildZip({c.first, ZipMember::file("Readme.txt", "new")});
        damageDirectory(bytes);
        const QString zip = at("damaged.zip");
        ASSERT_TRUE(writeBytes(zip, bytes));
        addUNZIP_ArchiveName(QFile::encodeName(zip).constData());
        addUNZIP_RestoreStructure(-1);
        addUNZIP_ExtractTo(QFile::encodeName(target).constData());
        EXPECT_EQ(addUNZIP_CountExisting(), c.count);
    }
}

// A count that reads a whole archive keeps the caller's events going and stops at an abort: here
// gigabytes (a sparse file) after an entry whose end is never found.
TEST_F(AddUnzip, LongCountKeepsTheEventLoopAndStopsAtAnAbort)
{
    ZipMember open = ZipMember::file("open.bin", "x");
    open.descriptor = ZipMember::Descriptor::Missing;
    const QString zip = makeZip("long.zip", {open});
    ASSERT_EQ(::truncate(QFile::encodeName(zip).constData(), off_t(16) << 30), 0);
    addUNZIP_ArchiveName(QFile::encodeName(zip).constData());
    addUNZIP_RestoreStructure(-1);
    addUNZIP_ExtractTo(QFile::encodeName(tmp.path()).constData());
    bool ticked = false;
    QTimer::singleShot(20, [&] {
        ticked = true;
        EXPECT_EQ(addUNZIP(), kUnzipBusy);
        addUNZIP_Abort(-1);
    });
    EXPECT_EQ(addUNZIP_CountExisting(), kUnzipCountAborted);
    EXPECT_TRUE(ticked);
}

TEST_F(AddUnzip, KilledRunLeavesTheOldFileWholeAndNoPartOfTheNewOne)
{
    constexpr qint64 kBig = qint64(256) << 20;
    const QString zip = at("large.zip");
    ASSERT_TRUE(writeZipWithLargeEntry(zip, kBig));
    for (const bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "replacing an old file" : "a new file");
        const QString target = at(oldFile ? "replace" : "fresh");
        QDir().mkpath(target);
        if (oldFile) {
            ASSERT_TRUE(writeBytes(target + "/big.bin", "the old content"));
        }
        // The run in a child process, held and killed once its records show the large entry
        // under way.
        QProcess run;
        run.start(TAVIMO_UNZIPLIB_RUN_HELPER, {zip, target, "replace", QString::number(1 << 20)});
        ASSERT_TRUE(run.waitForStarted());
        bool underway = false;
        QByteArray pending;
        while (!underway && run.waitForReadyRead(10000)) {
            pending += run.readAllStandardOutput();
            for (qsizetype end = pending.indexOf('\n'); end >= 0 && !underway; end = pending.indexOf('\n')) {
                const QList<QByteArray> line = pending.left(end).split('|');
                pending.remove(0, end + 1);
                underway = line.size() == 2 && line[0] == "big.bin" && line[1].toLongLong() > (1 << 20);
            }
        }
        ASSERT_TRUE(underway) << "the large entry was never seen under way";
        ::kill(pid_t(run.processId()), SIGKILL);
        ASSERT_TRUE(run.waitForFinished());
        ASSERT_EQ(run.exitStatus(), QProcess::CrashExit) << "the run finished before it was killed";

        EXPECT_EQ(readAll(target + "/small.txt"), "a small file before the large one\n");
        if (oldFile) {
            EXPECT_EQ(readAll(target + "/big.bin"), "the old content");
        } else {
            EXPECT_FALSE(QFileInfo::exists(target + "/big.bin"));
        }
        // Nothing else either: no temporary file, no partial copy under another name.
        QStringList names = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(names, oldFile ? QStringList({"big.bin", "small.txt"}) : QStringList{"small.txt"});
    }
}

// An archive declaring more entries than a run takes is refused before its directory is read (a
// seeking reader would hold all of it); the count does not count it either.
TEST_F(AddUnzip, ArchiveOfTooManyEntriesIsRefusedBeforeItsDirectoryIsRead)
{
    QByteArray bytes = buildZip({ZipMember::file("a.txt", "a")});
    // As Windows writes it: 65535 for the count, the directory's size telling the rest.
    for (const qsizetype at : {endRecord(bytes) + 8, endRecord(bytes) + 10})
        bytes[at] = bytes[at + 1] = char(0xFF);
    put32At(bytes, endRecord(bytes) + 12, 50'000'000);
    const QString zip = at("many.zip");
    ASSERT_TRUE(writeBytes(zip, bytes));
    const QString target = at("target");
    QDir().mkpath(target);
    ASSERT_TRUE(writeBytes(target + "/a.txt", "old"));
    addUNZIP_ArchiveName(QFile::encodeName(zip).constData());
    addUNZIP_ExtractTo(QFile::encodeName(target).constData());
    EXPECT_EQ(addUNZIP_CountExisting(), kUnzipCountUnreadable);
    EXPECT_EQ(extract(zip, target), kUnzipFailed);
    EXPECT_TRUE(addUNZIP_LastOutcome().reason.contains(QStringLiteral("more than 1,000,000 entries")))
        << addUNZIP_LastOutcome().reason.toStdString();
    EXPECT_EQ(readAll(target + "/a.txt"), QByteArray("old"));
}

// Where files cannot be made nameless (FAT, network shares), a killed run leaves a hidden
// temporary behind; a later run into the same folder removes those of processes that are gone,
// and nothing else.
TEST_F(AddUnzip, LaterRunRemovesHiddenTemporariesOfProcessesThatAreGone)
{
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    auto name = [](pid_t pid, const char* digits) {
        return QStringLiteral(".tavimo-%1-%2.part").arg(pid).arg(QLatin1String(digits));
    };
    const QString target = at("target");
    QDir().mkpath(target + "/sub");
    QDir().mkpath(at("outside"));
    ASSERT_TRUE(writeBytes(at("outside/keep.txt"), "outside"));
    enum Kind { File, Folder, Link };
    const struct {
        QString path;
        Kind kind;
        bool removed;
    } leftovers[] = {
        {name(dead, "00ff00ff00ff00ff"), File, true},
        {"sub/" + name(dead, "0123456789abcdef"), File, true},
        {"sub/" + name(dead, "1"), Link, true},               // a link's temporary; removed, not followed
        {name(::getppid(), "00ff00ff00ff00ff"), File, false}, // its process still runs
        {name(dead, "not-hex"), File, false},
        {name(dead, "abcd"), Folder, false},
        {QStringLiteral(".tavimo-notes.part"), File, false},
    };
    for (const auto& l : leftovers) {
        const QString path = target + "/" + l.path;
        switch (l.kind) {
        case File: ASSERT_TRUE(writeBytes(path, "partial")); break;
        case Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
        case Link:
            ASSERT_EQ(
                ::symlink(QFile::encodeName(at("outside/keep.txt")).constData(), QFile::encodeName(path).constData()),
                0);
            break;
        }
    }
    const QString zip = makeZip("later.zip", {ZipMember::file("sub/new.txt", "new")});
    ASSERT_EQ(extract(zip, target), kUnzipFinished);
    for (const auto& l : leftovers)
        EXPECT_EQ(QFileInfo(target + "/" + l.path).exists() || QFileInfo(target + "/" + l.path).isSymLink(), !l.removed)
            << l.path.toStdString();
    EXPECT_EQ(readAll(at("outside/keep.txt")), QByteArray("outside"));
    EXPECT_EQ(readAll(target + "/sub/new.txt"), QByteArray("new"));
}

TEST_F(AddUnzip, TargetTakenAwayDuringTheRunFailsTheRunAndIsNotMadeAgain)
{
    const QString zip = at("large.zip");
    // Large enough that the run is still writing it when the status object hears of it.
    ASSERT_TRUE(writeZipWithLargeEntry(zip, qint64(256) << 20));
    struct Case {
        const char* label;
        std::function<bool(const QString& target)> takeAway;
        const char* reasonWord;
    };
    const Case cases[] = {
        {"removed", [](const QString& t) { return QDir(t).removeRecursively(); }, "removed"},
        {"moved", [](const QString& t) { return QDir().rename(t, t + "-moved"); }, "moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString target = at(QStringLiteral("target-%1").arg(c.label));
        StatusCollector status;
        bool takenAway = false;
        status.onRecord = [&](const QString& r) {
            if (!takenAway && recordField(r, 4) == "big.bin") {
                takenAway = true;
                EXPECT_TRUE(c.takeAway(target));
            }
        };
        EXPECT_EQ(extract(zip, target, &status), kUnzipFailed);
        ASSERT_TRUE(takenAway);
        const UnzipOutcome outcome = addUNZIP_LastOutcome();
        EXPECT_TRUE(outcome.reason.contains(target)) << outcome.reason.toStdString();
        EXPECT_TRUE(outcome.reason.contains(c.reasonWord)) << outcome.reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target)) << "the target was made again";
    }
}

TEST_F(AddUnzip, ReasonsNameTheSystemsErrorForThePathThatFailed)
{
    const std::string longName(300, 'n');
    struct Case {
        const char* label;
        std::vector<ZipMember> members;
        QString failedPath; // relative to the target
    };
    const Case cases[] = {
        {"file name too long",
         {ZipMember::file("ok.txt", "ok"), ZipMember::file("dir/" + longName + ".txt", "x")},
         QString::fromStdString("dir/" + longName + ".txt")},
        {"folder name too long", {ZipMember::file(longName + "/file.txt", "x")}, QString::fromStdString(longName)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString target = at(QStringLiteral("target-%1").arg(QString::fromLatin1(c.label).replace(' ', '-')));
        EXPECT_EQ(extract(makeZip("reasons.zip", c.members), target), kUnzipFailed);
        const QString reason = addUNZIP_LastOutcome().reason;
        EXPECT_TRUE(reason.contains(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(target + "/" + c.failedPath)) << reason.toStdString();
    }
}

TEST_F(AddUnzip, ReadOnlyFolderOfTheArchiveStillTakesItsFilesAndEndsReadOnly)
{
    ZipMember folder = ZipMember::folder("ro/");
    folder.unixMode = 0040555;
    const QString zip =
        makeZip("ro.zip", {folder, ZipMember::file("ro/inside.txt", "inside"), ZipMember::folder("ro/sub/"),
                           ZipMember::file("ro/sub/deeper.txt", "deeper")});
    ASSERT_EQ(extract(zip, at("target")), kUnzipFinished) << addUNZIP_LastOutcome().reason.toStdString();
    EXPECT_EQ(readAll(at("target/ro/inside.txt")), "inside");
    EXPECT_EQ(readAll(at("target/ro/sub/deeper.txt")), "deeper");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(at("target/ro")).constData(), &st), 0);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0555 & ~mask);
    ::chmod(QFile::encodeName(at("target/ro")).constData(), 0755); // so that the temporary folder can go
}

} // namespace
} // namespace tavimo::test
