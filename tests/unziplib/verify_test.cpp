// A check run reads an archive through in full and tests it as a real run would, but writes
// nothing anywhere.
#include "zipbuilder.h"

#include "unziplib/extraction.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavimo::test {
namespace {

using unziplib::ExtractionSettings;

UnzipOutcome verify(const QString& archive)
{
    ExtractionSettings settings;
    settings.archivePath = QFile::encodeName(archive).toStdString();
    settings.verifyOnly = true;
    std::atomic<bool> abort{false};
    return unziplib::runExtraction(settings, abort, [](const QString&, bool) {});
}

TEST(VerifyOnly, ReadsEveryEntryAndWritesNothing)
{
    QTemporaryDir tmp;
    struct Case {
        const char* what;
        std::vector<ZipMember> members;
        UnzipOutcome::Result result;
        const char* reasonPart;
    };
    ZipMember badCrc = ZipMember::file("b.txt", QByteArray(4000, 'x'), true);
    badCrc.crc = 0x12345678;
    const Case cases[] = {
        {"good",
         {ZipMember::folder("a/"), ZipMember::file("a/one.txt", "one"),
          ZipMember::file("b.txt", QByteArray(9000, 'y'), true)},
         UnzipOutcome::Result::Finished,
         ""},
        {"bad checksum", {ZipMember::file("a.txt", "fine"), badCrc}, UnzipOutcome::Result::Failed, "damaged"},
        {"climbs out", {ZipMember::file("../evil.txt", "x")}, UnzipOutcome::Result::Failed, "safety"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = tmp.filePath(QString::fromLatin1(c.what) + ".zip");
        ASSERT_TRUE(writeBytes(zip, buildZip(c.members)));
        const UnzipOutcome outcome = verify(zip);
        EXPECT_EQ(outcome.result, c.result) << outcome.reason.toStdString();
        EXPECT_TRUE(outcome.reason.contains(QLatin1String(c.reasonPart))) << outcome.reason.toStdString();
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
                  qsizetype(&c - cases + 1));
    }
}

} // namespace
} // namespace tavimo::test
