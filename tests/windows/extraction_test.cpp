// Whole runs of the extraction layer on Windows: archives unpacked byte for byte into nested
// folders, the replace question's count seeing names as Windows does, and archives naming what
// Windows reads as devices or streams refused with nothing written.
#include "zipbuilder.h"

#include "unziplib/addunzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavimo::test {
namespace {

class WindowsRun : public ::testing::Test {
protected:
    int32_t extract(const std::vector<ZipMember>& members, int16_t overwrite = kUnzipReplaceExisting)
    {
        const QString archive = tmp.filePath("package.zip");
        EXPECT_TRUE(writeBytes(archive, buildZip(members)));
        addUNZIP_ArchiveName(archive.toUtf8().constData());
        addUNZIP_RestoreStructure(-1);
        addUNZIP_ExtractTo(target().toUtf8().constData());
        addUNZIP_Overwrite(overwrite);
        addUNZIP_SetWindowHandle(nullptr);
        return addUNZIP();
    }

    QString target() const { return tmp.filePath("target"); }

    QByteArray contentOf(const QString& relative) const
    {
        QFile file(target() + '/' + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    QStringList written() const
    {
        QStringList names;
        QDirIterator it(target(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(target()).relativeFilePath(it.next());
        names.sort();
        return names;
    }

    QTemporaryDir tmp;
};

TEST_F(WindowsRun, UnpacksNestedFoldersByteForByte)
{
    QByteArray binary;
    // Past the size from which the layer inflates with ISA-L.
    for (uint32_t i = 0; i < 300000; ++i)
        binary.append(char((i * 7919u) >> 3));
    ASSERT_EQ(extract({ZipMember::folder("docs/"), ZipMember::file("docs/readme.txt", "line one\r\nline two\n"),
                       ZipMember::file("bin/tool.dat", binary, true), ZipMember::file("top.txt", "top")}),
              kUnzipFinished)
        << addUNZIP_LastOutcome().reason.toStdString();
    EXPECT_EQ(written(), (QStringList{"bin", "bin/tool.dat", "docs", "docs/readme.txt", "top.txt"}));
    // No text-mode translation anywhere on the way.
    EXPECT_EQ(contentOf("docs/readme.txt"), "line one\r\nline two\n");
    EXPECT_EQ(contentOf("bin/tool.dat"), binary);
}

TEST_F(WindowsRun, ExistingFilesAreCountedAndKeptWhateverTheCaseOfTheirNames)
{
    QDir().mkpath(target() + "/Docs");
    QFile old(target() + "/Docs/README.TXT");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    const std::vector<ZipMember> members = {ZipMember::file("docs/readme.txt", "new"),
                                            ZipMember::file("other.txt", "o")};
    ASSERT_TRUE(writeBytes(tmp.filePath("package.zip"), buildZip(members)));
    addUNZIP_ArchiveName(tmp.filePath("package.zip").toUtf8().constData());
    addUNZIP_ExtractTo(target().toUtf8().constData());
    EXPECT_EQ(addUNZIP_CountExisting(), 1);
    ASSERT_EQ(extract(members, kUnzipKeepExisting), kUnzipFinished) << addUNZIP_LastOutcome().reason.toStdString();
    EXPECT_EQ(contentOf("Docs/README.TXT"), "old");
    EXPECT_EQ(contentOf("other.txt"), "o");
}

TEST_F(WindowsRun, ArchivesNamingDevicesOrStreamsAreRefusedWithNothingWritten)
{
    struct Case {
        const char* label;
        const char* name;
    };
    const Case cases[] = {
        {"device", "docs/aux.txt"},
        {"stream", "readme.txt:payload"},
        {"drive relative", "C:autoexec.bat"},
        {"trailing dot", "docs./file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(target()).removeRecursively();
        EXPECT_EQ(extract({ZipMember::file("first.txt", "1"), ZipMember::file(c.name, "x")}), kUnzipFailed);
        const UnzipOutcome outcome = addUNZIP_LastOutcome();
        EXPECT_TRUE(outcome.reason.contains(QLatin1String("refused for safety"))) << outcome.reason.toStdString();
        // The entry before it is complete; the refused one left nothing, not even a temporary.
        EXPECT_EQ(written().filter(QStringLiteral(".tavimo-")), QStringList());
        EXPECT_FALSE(written().join(' ').contains(QLatin1String("payload")));
    }
}

} // namespace
} // namespace tavimo::test
