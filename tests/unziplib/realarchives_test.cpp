// Archives as other tools really write them: damaged or inconsistent directories, bytes after the
// data, names in old code pages, links that climb inside the target, methods libarchive lacks,
// and cancel at any point of either pass.
#include "foldertree.h"
#include "zipbuilder.h"

#include "unziplib/extraction.h"
#include "unziplib/zipdirectory.h"
#include "ziplegacy/decoder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>

namespace tavimo::test {
namespace {

using unziplib::ExtractionSettings;

QByteArray linesOfText(int size)
{
    QByteArray out;
    for (int line = 0; out.size() < size; ++line)
        out += "line " + QByteArray::number(line) + " of some text\n";
    return out.left(size);
}

QString md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

UnzipOutcome run(ExtractionSettings settings, const QString& archive, const QString& target,
                 std::atomic<bool>* abort = nullptr)
{
    settings.archivePath = QFile::encodeName(archive).toStdString();
    settings.targetFolder = QFile::encodeName(target).toStdString();
    std::atomic<bool> none{false};
    return unziplib::runExtraction(settings, abort ? *abort : none, [](const QString&, bool) {});
}

// Python's zipfile, for what our builder does not write (data descriptors).
bool runPython(const QString& script, QString* why)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    if (!python.waitForStarted()) {
        *why = QStringLiteral("python3 is not installed");
        return false;
    }
    python.waitForFinished(-1);
    if (python.exitCode() != 0) {
        *why = QString::fromLocal8Bit(python.readAllStandardError());
        return false;
    }
    return true;
}

// An archive written to a stream that cannot seek: every entry has a data descriptor.
QString streamedZip(const QString& path, const QString& entries, const char* method)
{
    return QStringLiteral(R"(
import io, zipfile
class Out(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, d): return self.f.write(d)
with open(%1, 'wb') as f, zipfile.ZipFile(Out(f), 'w', compression=zipfile.%2) as z:
    for name, data in %3:
        with z.open(name, 'w') as e: e.write(data)
)")
        .arg(QStringLiteral("'") + path + QStringLiteral("'"), QString::fromLatin1(method), entries);
}

const QByteArray kAlpha = linesOfText(6000);
const QByteArray kBeta = linesOfText(20000).right(9000);

std::vector<ZipMember> threeMembers()
{
    return {ZipMember::file("a.txt", kAlpha, true), ZipMember::folder("sub/"),
            ZipMember::file("sub/b.txt", kBeta, true)};
}

const std::map<QString, QString> kThreeTree = {{"a.txt", md5(kAlpha)}, {"sub", "folder"}, {"sub/b.txt", md5(kBeta)}};

struct DirectoryCase {
    const char* label;
    std::function<void(QByteArray&)> damage;
    bool recovered;
};

TEST(RealArchives, DamagedOrInconsistentDirectoriesAreRecoveredFromTheLocalHeaders)
{
    // clang-format off
    const DirectoryCase cases[] = {
        {"undamaged", [](QByteArray&) {}, false},
        {"directory size too small", [](QByteArray& b) { put32At(b, endRecord(b) + 12, le32(b, endRecord(b) + 12) - 10); }, true},
        {"second directory record damaged", [](QByteArray& b) { b[b.indexOf("PK\x01\x02", directory(b) + 1) + 2] = 'X'; }, true},
        {"directory points to a wrong local header", [](QByteArray& b) { put32At(b, directory(b) + 42, 5); }, true},
        // Windows' compressed folders write 65535 entries for any larger number.
        {"entry count 65535", [](QByteArray& b) { b[endRecord(b) + 8] = b[endRecord(b) + 9] = b[endRecord(b) + 10] = b[endRecord(b) + 11] = char(0xFF); }, false},
        {"no directory at all", [](QByteArray& b) { b.truncate(directory(b)); }, true},
    };
    // clang-format on
    for (const DirectoryCase& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        QByteArray bytes = buildZip(threeMembers());
        c.damage(bytes);
        ASSERT_TRUE(writeBytes(dir.filePath("a.zip"), bytes));
        const UnzipOutcome outcome = run({}, dir.filePath("a.zip"), dir.filePath("target"));
        EXPECT_EQ(outcome.result, UnzipOutcome::Result::Finished) << outcome.reason.toStdString();
        if (c.recovered) {
            EXPECT_TRUE(outcome.directoryRecovered);
        }
        EXPECT_EQ(snapshot(dir.filePath("target")), kThreeTree) << show(snapshot(dir.filePath("target")));

        // A check run reads it the same way.
        ExtractionSettings check;
        check.verifyOnly = true;
        check.archivePath = QFile::encodeName(dir.filePath("a.zip")).toStdString();
        std::atomic<bool> abort{false};
        EXPECT_EQ(unziplib::runExtraction(check, abort, [](const QString&, bool) {}).result,
                  UnzipOutcome::Result::Finished);
    }
}

TEST(RealArchives, AnEncryptedDirectoryIsCalledEncryptedNotDamaged)
{
    // Strong encryption masks the local headers (bit 13) and encrypts the directory, which then
    // reads as garbage; with bit 6 the readers find no entry at all, which is no success either.
    const struct {
        const char* label;
        uint16_t flags;
    } cases[] = {
        {"encrypted, values masked", 0x2001},
        {"strong encryption, values masked", 0x2041},
        {"strong encryption", 0x0041},
        {"values masked alone", 0x2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        ZipMember member = ZipMember::file("secret.txt", linesOfText(500));
        member.flags = c.flags;
        QByteArray bytes = buildZip({member});
        damageDirectory(bytes);
        ASSERT_TRUE(writeBytes(dir.filePath("a.zip"), bytes));
        const UnzipOutcome outcome = run({}, dir.filePath("a.zip"), dir.filePath("target"));
        EXPECT_EQ(outcome.result, UnzipOutcome::Result::Failed);
        EXPECT_TRUE(outcome.reason.startsWith(QLatin1String("the archive is encrypted")))
            << outcome.reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("target/secret.txt")));
    }
}

// Names that cannot all have their place in the target are found in the header pass, so that the
// run fails before its first file, not after writing the entries before the one that clashes.
TEST(RealArchives, NamesThatCannotAllHaveTheirPlaceAreRefusedBeforeAnythingIsWritten)
{
    using M = ZipMember;
    const std::string longName(300, 'n');
    const struct {
        const char* label;
        std::vector<M> members;
        bool foldsCase;
        const char* reasonWord;
    } cases[] = {
        {"two names one file system folds together",
         {M::file("README", "1"), M::file("readme", "2")},
         true,
         "letter case"},
        {"folded through a folder",
         {M::file("Docs/Guide.txt", "1"), M::file("docs/GUIDE.TXT", "2")},
         true,
         "letter case"},
        {"a file, then a folder of its name",
         {M::file("ok.txt", "ok"), M::file("a/b", "1"), M::folder("a/b/")},
         false,
         "also a folder"},
        {"a file used as a folder later",
         {M::file("ok.txt", "ok"), M::file("a", "1"), M::file("a/b.txt", "2")},
         false,
         "also a folder"},
        {"folded file used as a folder", {M::file("a", "1"), M::file("A/b.txt", "2")}, true, "also a folder"},
        {"a folder, then a file of its name", {M::file("d/x.txt", "ok"), M::file("d", "1")}, false, "also a file"},
        {"a name too long for the target",
         {M::file("ok.txt", "ok"), M::file("dir/" + longName, "x")},
         false,
         "at most"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        ASSERT_TRUE(writeBytes(dir.filePath("a.zip"), buildZip(c.members)));
        ExtractionSettings settings;
        settings.foldsCase = c.foldsCase;
        const UnzipOutcome outcome = run(settings, dir.filePath("a.zip"), dir.filePath("target"));
        EXPECT_EQ(outcome.result, UnzipOutcome::Result::Failed);
        EXPECT_EQ(outcome.entry, QString::fromStdString(c.members.back().name));
        EXPECT_TRUE(outcome.reason.contains(QLatin1String(c.reasonWord))) << outcome.reason.toStdString();
        EXPECT_TRUE(snapshot(dir.filePath("target")).empty()) << show(snapshot(dir.filePath("target")));
    }
    // Where letter case tells names apart, and folders of one name in two cases merge.
    for (const bool foldsCase : {false, true}) {
        SCOPED_TRACE(foldsCase ? "folders merged" : "a case-sensitive target");
        QTemporaryDir dir;
        std::vector<M> members{M::file("Docs/a.txt", "a"), M::file("docs/b.txt", "b")};
        if (!foldsCase)
            members.push_back(M::file("DOCS/A.TXT", "c"));
        ASSERT_TRUE(writeBytes(dir.filePath("a.zip"), buildZip(members)));
        ExtractionSettings settings;
        settings.foldsCase = foldsCase;
        EXPECT_EQ(run(settings, dir.filePath("a.zip"), dir.filePath("target")).result, UnzipOutcome::Result::Finished);
    }
}

TEST(RealArchives, DataDescriptorsWithStoredAndDeflatedEntries)
{
    for (const char* method : {"ZIP_STORED", "ZIP_DEFLATED"}) {
        SCOPED_TRACE(method);
        QTemporaryDir dir;
        QString why;
        const QString zip = dir.filePath("streamed.zip");
        if (!runPython(streamedZip(zip,
                                   QStringLiteral("[('a.txt', b'alpha\\n' * 1000), ('sub/b.txt', b'beta\\n' * 3000)]"),
                                   method),
                       &why))
            GTEST_SKIP() << why.toStdString();
        const UnzipOutcome outcome = run({}, zip, dir.filePath("target"));
        EXPECT_EQ(outcome.result, UnzipOutcome::Result::Finished) << outcome.reason.toStdString();
        EXPECT_EQ(readAll(dir.filePath("target/a.txt")), QByteArray("alpha\n").repeated(1000));
        EXPECT_EQ(readAll(dir.filePath("target/sub/b.txt")), QByteArray("beta\n").repeated(3000));
    }
}

struct EntryCase {
    const char* label;
    std::vector<ZipMember> members;
    UnzipOutcome::Result result;
    const char* reason;              // part of it, for a failed run
    std::map<QString, QString> tree; // what the target holds afterwards
};

void runEntryCases(const std::vector<EntryCase>& cases, const ExtractionSettings& settings = {})
{
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        ASSERT_TRUE(writeBytes(dir.filePath("a.zip"), buildZip(c.members)));
        QDir().mkpath(dir.filePath("target"));
        const UnzipOutcome outcome = run(settings, dir.filePath("a.zip"), dir.filePath("target"));
        EXPECT_EQ(outcome.result, c.result) << outcome.reason.toStdString();
        EXPECT_TRUE(outcome.reason.contains(QString::fromUtf8(c.reason))) << outcome.reason.toStdString();
        EXPECT_FALSE(outcome.reason.contains(QLatin1String("damaged")) && c.result == UnzipOutcome::Result::Finished);
        EXPECT_EQ(snapshot(dir.filePath("target")), c.tree) << show(snapshot(dir.filePath("target")));
    }
}

ZipMember withTrailing(ZipMember m, QByteArray trailing)
{
    m.trailing = std::move(trailing);
    return m;
}

ZipMember withFlags(ZipMember m, uint16_t flags)
{
    m.flags = flags;
    return m;
}

ZipMember withMethod(ZipMember m, uint16_t method)
{
    m.method = method;
    return m;
}

ZipMember withCrc(ZipMember m, uint32_t crc)
{
    m.crc = crc;
    return m;
}

TEST(RealArchives, EntriesThatInfoZipAcceptsAndTheReasonsForTheRest)
{
    const QByteArray data = linesOfText(3000);
    // "表示/ソフト.txt" in Shift-JIS: both second bytes of 表 and ソ are 0x5C.
    const std::string shiftJis = "\x95\x5C\x8E\xA6/\x83\x5C\x83t\x83g.txt";
    runEntryCases({
        {"two bytes after the deflated data",
         {withTrailing(ZipMember::file("t.txt", data, true), "\0\0")},
         UnzipOutcome::Result::Finished,
         "",
         {{"t.txt", md5(data)}}},
        {"bytes after the data, and a wrong checksum",
         {withCrc(withTrailing(ZipMember::file("t.txt", data, true), "\0\0"), 0x1234)},
         UnzipOutcome::Result::Failed,
         "CRC",
         {}},
        {"Shift-JIS name",
         {ZipMember::file(shiftJis, "sjis")},
         UnzipOutcome::Result::Finished,
         "",
         {{"表示", "folder"}, {"表示/ソフト.txt", md5("sjis")}}},
        {"CP437 name",
         {ZipMember::file("GR\x9A\xE1"
                          "E.TXT",
                          "x")},
         UnzipOutcome::Result::Finished,
         "",
         {{"GRÜßE.TXT", md5("x")}}},
        {"UTF-8 name",
         {withFlags(ZipMember::file("grüße/日本.txt", "u"), 0x800)},
         UnzipOutcome::Result::Finished,
         "",
         {{"grüße", "folder"}, {"grüße/日本.txt", md5("u")}}},
        {"link climbing back inside",
         {ZipMember::folder("b/"), ZipMember::file("b/f.txt", "f"), ZipMember::link("a/l", "../b/../b/f.txt")},
         UnzipOutcome::Result::Finished,
         "",
         {{"a", "folder"}, {"a/l", "link ../b/../b/f.txt"}, {"b", "folder"}, {"b/f.txt", md5("f")}}},
        {"link climbing out after a name",
         {ZipMember::link("a/l", "../x/../../y")},
         UnzipOutcome::Result::Failed,
         "outside",
         {}},
        {"link climbing back out of another link",
         {ZipMember::folder("s/t/"), ZipMember::link("l1", "s/t"), ZipMember::link("l2", "l1/../../..")},
         UnzipOutcome::Result::Failed,
         "safety",
         {}},
        {"link climbing back out of a link, staying inside lexically",
         {ZipMember::folder("s/"), ZipMember::link("l1", "s"), ZipMember::link("l2", "l1/../x")},
         UnzipOutcome::Result::Failed,
         "itself a link",
         {}},
        {"encrypted entry",
         {ZipMember::file("ok.txt", "ok"), withFlags(ZipMember::file("e.txt", "xxxxxxxxxxxxxxxx"), 1)},
         UnzipOutcome::Result::Failed,
         "the archive is encrypted",
         {}},
        {"a method nothing here decodes",
         {ZipMember::file("ok.txt", "ok"), withMethod(ZipMember::file("r.txt", data), 2)},
         UnzipOutcome::Result::Failed,
         "uses the compression method Reduce, which this menu cannot unpack",
         {}},
    });
}

// A deflated member made of given compressed bytes, declaring data's size and checksum.
ZipMember deflatedAs(std::string name, const QByteArray& data, const QByteArray& compressed)
{
    ZipMember m = ZipMember::file(std::move(name), compressed);
    m.method = 8;
    m.declaredSize = uint64_t(data.size());
    m.crc = unziplib::crc32(0, {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())});
    return m;
}

TEST(RealArchives, LargeDeflatedEntriesEndTheSameWhicheverInflaterReadsThem)
{
    // Large enough for the fast inflater; both text and data that does not compress.
    const QByteArray text = linesOfText(1 << 20);
    QByteArray noise(700000, 0);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    const QByteArray deflated = rawDeflate(text);
    QByteArray invalid = deflated;
    invalid[0] = char(0xFF); // a last block of the reserved type
    ZipMember shorter = ZipMember::file("t.txt", text, true);
    shorter.declaredSize = 400000;
    ZipMember longer = ZipMember::file("t.txt", text, true);
    longer.declaredSize = uint64_t(text.size()) + 10;
    const std::vector<EntryCase> cases = {
        {"text and noise",
         {ZipMember::file("t.txt", text, true), ZipMember::file("n.bin", noise, true)},
         UnzipOutcome::Result::Finished,
         "",
         {{"t.txt", md5(text)}, {"n.bin", md5(noise)}}},
        {"bytes after the deflated data",
         {withTrailing(ZipMember::file("t.txt", text, true), "\0\0\0")},
         UnzipOutcome::Result::Finished,
         "",
         {{"t.txt", md5(text)}}},
        {"wrong checksum",
         {ZipMember::file("a.txt", "a"), withCrc(ZipMember::file("t.txt", text, true), 7)},
         UnzipOutcome::Result::Failed,
         "CRC",
         {{"a.txt", md5("a")}}},
        {"compressed data cut short",
         {deflatedAs("t.txt", text, deflated.left(deflated.size() / 2))},
         UnzipOutcome::Result::Failed,
         "its data ends early",
         {}},
        {"undecodable data",
         {deflatedAs("t.txt", text, invalid)},
         UnzipOutcome::Result::Failed,
         "its data cannot be decoded",
         {}},
        {"more data than declared", {shorter}, UnzipOutcome::Result::Failed, "longer", {}},
        {"less data than declared", {longer}, UnzipOutcome::Result::Failed, "ends after", {}},
    };
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "ISA-L" : "libarchive");
        ExtractionSettings settings;
        settings.fastInflate = fast;
        runEntryCases(cases, settings);
    }
}

// Stand-in decoders for the plumbing: method 6 entries whose data is stored as is.
class CopyDecoder : public ziplegacy::Decoder {
public:
    ziplegacy::Status decode(std::span<const uint8_t> input, bool last, const ziplegacy::Output& output) override
    {
        if (done_ != ziplegacy::Status::NeedInput)
            return done_;
        // Small pieces, as a real decoder hands them out.
        while (!input.empty()) {
            const size_t n = std::min<size_t>(input.size(), 1000);
            if (!output(input.first(n)))
                return done_ = ziplegacy::Status::Stopped;
            input = input.subspan(n);
        }
        if (last)
            done_ = ziplegacy::Status::Done;
        return done_ == ziplegacy::Status::Done ? done_ : ziplegacy::Status::NeedInput;
    }
    std::string error() const override { return {}; }

private:
    ziplegacy::Status done_ = ziplegacy::Status::NeedInput;
};

ExtractionSettings withCopyDecoder()
{
    ExtractionSettings settings;
    settings.legacySupported = [](uint16_t method) { return method == 6; };
    settings.makeLegacyDecoder = [](uint16_t method, uint16_t, uint64_t) -> std::unique_ptr<ziplegacy::Decoder> {
        return method == 6 ? std::make_unique<CopyDecoder>() : nullptr;
    };
    return settings;
}

TEST(RealArchives, LegacyEntriesGoThroughTheDecoderWithTheUsualChecks)
{
    const QByteArray big = linesOfText(700000);
    ZipMember shorter = withMethod(ZipMember::file("short.txt", big), 6);
    shorter.declaredSize = 1000;
    ZipMember longer = withMethod(ZipMember::file("long.txt", big), 6);
    longer.declaredSize = big.size() + 10;
    runEntryCases(
        {
            {"good",
             {ZipMember::file("a.txt", "a", true), withMethod(ZipMember::file("sub/i.txt", big), 6)},
             UnzipOutcome::Result::Finished,
             "",
             {{"a.txt", md5("a")}, {"sub", "folder"}, {"sub/i.txt", md5(big)}}},
            {"bad checksum: the file is removed",
             {ZipMember::file("a.txt", "a"), withCrc(withMethod(ZipMember::file("i.txt", big), 6), 7)},
             UnzipOutcome::Result::Failed,
             "CRC",
             {{"a.txt", md5("a")}}},
            {"more data than declared: nothing under its name", {shorter}, UnzipOutcome::Result::Failed, "longer", {}},
            {"less data than declared: removed", {longer}, UnzipOutcome::Result::Failed, "ends after", {}},
        },
        withCopyDecoder());

    // Without a decoder for it the method is named, and nothing is written.
    ExtractionSettings none;
    none.legacySupported = [](uint16_t) { return false; };
    runEntryCases({{"Implode without a decoder",
                    {ZipMember::file("a.txt", "a"), withMethod(ZipMember::file("i.txt", big), 6)},
                    UnzipOutcome::Result::Failed,
                    "uses the compression method Implode, which this menu cannot unpack",
                    {}}},
                  none);

    // A decoder there is, but its raw data comes by the directory: where that is damaged, the
    // reason says so rather than that the method cannot be unpacked.
    QTemporaryDir dir;
    QByteArray bytes = buildZip({ZipMember::file("a.txt", "a"), withMethod(ZipMember::file("i.txt", big), 6)});
    damageDirectory(bytes);
    ASSERT_TRUE(writeBytes(dir.filePath("a.zip"), bytes));
    const UnzipOutcome outcome = run(withCopyDecoder(), dir.filePath("a.zip"), dir.filePath("target"));
    EXPECT_EQ(outcome.result, UnzipOutcome::Result::Failed);
    EXPECT_EQ(outcome.entry, QStringLiteral("i.txt"));
    EXPECT_TRUE(outcome.reason.contains(QLatin1String("directory is damaged"))) << outcome.reason.toStdString();
    EXPECT_FALSE(outcome.reason.contains(QLatin1String("cannot unpack"))) << outcome.reason.toStdString();
    EXPECT_TRUE(snapshot(dir.filePath("target")).empty());
}

TEST(RealArchives, LegacySamplesExtractAsInfoZipDoes)
{
    const struct {
        const char* file;
        uint16_t method;
    } samples[] = {{"SHRUNK.ZIP", 1},
                   {"imploding-4Kdict-2trees.zip", 6},
                   {"imploding-8Kdict-3trees.zip", 6},
                   {"lorem-ipsum-deflate64.zip", 9}};
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        const QString zip = QStringLiteral(TAVIMO_TEST_DATA_ROOT "/zip-legacy/") + QString::fromLatin1(sample.file);
        ASSERT_TRUE(QFileInfo::exists(zip));
        QTemporaryDir dir;
        const UnzipOutcome outcome = run({}, zip, dir.filePath("ours"));
        if (!ziplegacy::supported(sample.method)) {
            EXPECT_EQ(outcome.result, UnzipOutcome::Result::Failed);
            EXPECT_TRUE(outcome.reason.contains(QLatin1String("which this menu cannot unpack")))
                << outcome.reason.toStdString();
            EXPECT_FALSE(outcome.reason.contains(QLatin1String("damaged"))) << outcome.reason.toStdString();
            continue;
        }
        EXPECT_EQ(outcome.result, UnzipOutcome::Result::Finished) << outcome.reason.toStdString();
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-q"), zip, QStringLiteral("-d"), dir.filePath("infozip")});
        if (!unzip.waitForStarted())
            GTEST_SKIP() << "Info-ZIP unzip is not installed";
        unzip.waitForFinished(-1);
        EXPECT_EQ(snapshot(dir.filePath("ours")), snapshot(dir.filePath("infozip")))
            << show(snapshot(dir.filePath("ours")));
    }
    for (uint16_t method : {1, 6, 9}) {
        if (!ziplegacy::supported(method))
            GTEST_SKIP() << "no decoder yet for " << ziplegacy::methodName(method)
                         << "; the reason was checked instead";
    }
}

// A name flagged as UTF-8 that is not UTF-8 is read in the code page of unflagged names (CP437),
// as Info-ZIP reads it, whichever way the archive is read, and the run goes on.
TEST(RealArchives, ANameFlaggedUtf8ThatIsNotIsReadAsCp437)
{
    ZipMember odd = ZipMember::file("caf\xe9 \x81.txt", "odd");
    odd.flags = 0x0800;
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "directory damaged" : "directory intact");
        QTemporaryDir dir;
        QByteArray bytes = buildZip({ZipMember::file("first.txt", "first"), odd, ZipMember::file("last.txt", "last")});
        if (damaged)
            damageDirectory(bytes);
        ASSERT_TRUE(writeBytes(dir.filePath("a.zip"), bytes));
        const UnzipOutcome outcome = run({}, dir.filePath("a.zip"), dir.filePath("target"));
        EXPECT_EQ(outcome.result, UnzipOutcome::Result::Finished) << outcome.reason.toStdString();
        EXPECT_EQ(readAll(dir.filePath(QString::fromUtf8("target/caf\u0398 \u00FC.txt"))), QByteArray("odd"));
        EXPECT_EQ(readAll(dir.filePath("target/last.txt")), QByteArray("last"));
    }
}

TEST(RealArchives, NamesDoNotDependOnTheLocale)
{
    // A user's "C" locale: libarchive would give UTF-8 names no text at all.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    QTemporaryDir dir;
    ASSERT_TRUE(writeBytes(dir.filePath("a.zip"), buildZip({withFlags(ZipMember::file("grüße.txt", "u"), 0x800)})));
    const UnzipOutcome outcome = run({}, dir.filePath("a.zip"), dir.filePath("target"));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(outcome.result, UnzipOutcome::Result::Finished) << outcome.reason.toStdString();
    EXPECT_EQ(readAll(dir.filePath("target/grüße.txt")), "u");
}

struct CancelCase {
    const char* label;
    bool withDirectory;
    int pass;
};

TEST(RealArchives, CancelStopsEitherPassWithinAFewBlocksAndNeverFails)
{
    QTemporaryDir dir;
    // Zeros deflate 1000:1; with data descriptors and no directory the header pass must inflate
    // them to find the next entry, which took minutes for large archives before a cancel was seen.
    const QString streamed = dir.filePath("streamed.zip");
    QString why;
    if (!runPython(
            streamedZip(streamed,
                        QStringLiteral("[('z%d.bin' % i, bytes(64 << 20)) for i in range(4)] + [('last.txt', b'x')]"),
                        "ZIP_DEFLATED"),
            &why))
        GTEST_SKIP() << why.toStdString();
    // Without its end records the directory cannot be found: libarchive streams from the start.
    QByteArray bytes = readAll(streamed);
    for (const char* signature : {"PK\x05\x06", "PK\x06\x06", "PK\x06\x07"}) {
        const qsizetype at = bytes.lastIndexOf(QByteArray(signature, 4));
        if (at >= 0)
            bytes[at + 2] = 'X';
    }
    const QString noDirectory = dir.filePath("nodirectory.zip");
    ASSERT_TRUE(writeBytes(noDirectory, bytes));

    const CancelCase cases[] = {
        {"header pass, no directory", false, 1},
        {"data pass, no directory", false, 2},
        {"header pass, with directory", true, 1},
        {"data pass, with directory", true, 2},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::atomic<bool> abort{false};
        int64_t atCancel = -1;
        int64_t readAfter = 0;
        ExtractionSettings settings;
        settings.onRead = [&](int pass, int64_t bytesRead) {
            if (pass != c.pass)
                return;
            if (atCancel >= 0)
                readAfter = bytesRead - atCancel;
            else if (bytesRead >= 48 * 1024) {
                atCancel = bytesRead;
                abort = true;
            }
        };
        QTemporaryDir target;
        const UnzipOutcome outcome = run(settings, c.withDirectory ? streamed : noDirectory, target.path(), &abort);
        EXPECT_EQ(outcome.result, UnzipOutcome::Result::Aborted) << outcome.reason.toStdString();
        EXPECT_EQ(outcome.reason, "the extraction was cancelled");
        if (c.pass == 1 && c.withDirectory && atCancel < 0)
            continue; // the directory made the header pass too short to cancel in; the data pass is
        ASSERT_GE(atCancel, 0);
        // Nothing more is read once the abort is asked for: each block of 16 KiB (headers) or
        // 256 KiB (data) inflates to at most about 16 MiB or 256 MiB, so that is one block's time.
        EXPECT_EQ(readAfter, 0);
        EXPECT_FALSE(QFileInfo::exists(target.filePath("last.txt")));
    }
}

TEST(RealArchives, ACancelledRunDoesNotReportTheDamageItStoppedAt)
{
    QTemporaryDir dir;
    ZipMember bad = ZipMember::file("bad.bin", linesOfText(400000), true);
    bad.crc = 0x1234;
    ASSERT_TRUE(writeBytes(dir.filePath("a.zip"), buildZip({ZipMember::file("a.txt", "a"), bad})));
    std::atomic<bool> abort{false};
    ExtractionSettings settings;
    // The cancel comes as the damaged entry is read: it is the first read of the data pass.
    settings.onRead = [&](int pass, int64_t) {
        if (pass == 2)
            abort = true;
    };
    const UnzipOutcome outcome = run(settings, dir.filePath("a.zip"), dir.filePath("target"), &abort);
    EXPECT_EQ(outcome.result, UnzipOutcome::Result::Aborted) << outcome.reason.toStdString();
}


// Small files may be written by helper threads beside the writing one: whatever the archive
// holds, the run must end as it ends without them, with the same records in the same order and
// the same files on disk.
struct HelperCase {
    const char* name;
    std::vector<ZipMember> members;
    ExtractionSettings::ExistingFiles existing = ExtractionSettings::ExistingFiles::Replace;
    bool twice = false; // run once before, so that every name is taken
};

void PrintTo(const HelperCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelperWriters : public ::testing::TestWithParam<HelperCase> {};

std::vector<ZipMember> smallFiles(int count, int from = 0)
{
    std::vector<ZipMember> members;
    for (int i = from; i < from + count; ++i)
        members.push_back(ZipMember::file("d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt",
                                          linesOfText(100 + i % 900), i % 2 == 0));
    return members;
}

std::vector<ZipMember> withMembers(std::vector<ZipMember> members, const std::vector<ZipMember>& more, size_t at)
{
    members.insert(members.begin() + ptrdiff_t(std::min(at, members.size())), more.begin(), more.end());
    return members;
}

HelperCase damagedAmongSmallFiles()
{
    std::vector<ZipMember> members = smallFiles(200);
    members[120].crc = 0x1234;
    return {"damaged_data_among_small_files", members};
}

TEST_P(HelperWriters, EndTheRunAsTheWritingThreadAloneEndsIt)
{
    const HelperCase& c = GetParam();
    struct Run {
        UnzipOutcome outcome;
        std::string records; // those kept, one a line
        std::map<QString, QString> tree;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    const QString target = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(writeBytes(archive, buildZip(c.members)));
    auto runWith = [&](int helpers) {
        QDir(target).removeRecursively();
        ExtractionSettings settings;
        settings.archivePath = QFile::encodeName(archive).toStdString();
        settings.targetFolder = QFile::encodeName(target).toStdString();
        settings.existingFiles = c.existing;
        settings.fileWriters = helpers;
        std::atomic<bool> none{false};
        Run run;
        if (c.twice)
            unziplib::runExtraction(settings, none, [](const QString&, bool) {});
        run.outcome = unziplib::runExtraction(settings, none, [&](const QString& record, bool keep) {
            if (keep)
                run.records += record.toStdString() + "\n";
        });
        run.tree = snapshot(target);
        return run;
    };
    const Run alone = runWith(0);
    for (int helpers : {1, 3}) {
        const Run shared = runWith(helpers);
        EXPECT_EQ(shared.outcome.result, alone.outcome.result) << helpers << " helpers";
        EXPECT_EQ(shared.outcome.entry, alone.outcome.entry) << helpers << " helpers";
        EXPECT_EQ(shared.outcome.reason, alone.outcome.reason) << helpers << " helpers";
        EXPECT_EQ(shared.outcome.filesWritten, alone.outcome.filesWritten) << helpers << " helpers";
        EXPECT_EQ(shared.records, alone.records) << helpers << " helpers";
        EXPECT_EQ(shared.tree, alone.tree) << show(shared.tree) << "\nwithout helpers:\n" << show(alone.tree);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealArchives, HelperWriters,
    ::testing::Values(
        HelperCase{"many_files_a_name_twice_and_a_link",
                   withMembers(smallFiles(300),
                               {ZipMember::file("d3/f10.txt", "the later one"),
                                ZipMember::link("d3/l.txt", "f10.txt"), ZipMember::file("D3/F10.TXT", "and again")},
                               150)},
        HelperCase{"a_file_where_a_later_entry_needs_a_folder",
                   withMembers(withMembers(smallFiles(100), {ZipMember::file("x", "a file")}, 20),
                               {ZipMember::file("x/y.txt", "below it")}, 60)},
        damagedAmongSmallFiles(),
        HelperCase{"existing_files_kept", smallFiles(150), ExtractionSettings::ExistingFiles::Keep, true},
        HelperCase{"existing_files_replaced", smallFiles(150), ExtractionSettings::ExistingFiles::Replace, true}),
    [](const ::testing::TestParamInfo<HelperCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace tavimo::test
