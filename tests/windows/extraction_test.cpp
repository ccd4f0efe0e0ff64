// Whole runs of the extraction layer on Windows: archives unpacked byte for byte into nested
// folders, the replace question's count seeing names as Windows does, archives naming what
// Windows reads as devices or streams refused with nothing written, and names beyond ASCII, in the
// paths and in the archive, landing on disk exactly as they read.
#include "zipbuilder.h"

#include "unpack/unzipapi.h"
#include "unziplib/addunzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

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

// The names in folder as Windows' wide calls see them, as UTF-8; nothing narrow on the way.
std::vector<std::string> wideNames(const QString& folder)
{
    std::vector<std::string> names;
    const std::wstring pattern = QDir::toNativeSeparators(folder + "/*").toStdWString();
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const int bytes =
            ::WideCharToMultiByte(CP_UTF8, 0, name.data(), int(name.size()), nullptr, 0, nullptr, nullptr);
        std::string text(size_t(bytes), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, name.data(), int(name.size()), text.data(), bytes, nullptr, nullptr);
        names.push_back(text);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
}

TEST_F(WindowsRun, NamesBeyondAsciiLandOnDiskAsTheyRead)
{
    struct Case {
        const char* label;
        const char* archiveFolder; // UTF-8, under the temporary folder
        const char* targetFolder;
        std::string stored; // the entry's name as its bytes are stored
        uint16_t flags;
        const char* onDisk; // UTF-8
    };
    const Case cases[] = {
        {"target folder", "plain", "Jos\u00e9/T\u00e9l\u00e9chargements", "readme.txt", 0, "readme.txt"},
        {"archive path", "Jeux/\u00c9t\u00e9", "target", "readme.txt", 0, "readme.txt"},
        {"flagged Latin", "plain", "target", "\u00fcber.txt", 0x800, "\u00fcber.txt"},
        {"flagged Japanese", "plain", "target", "\u65e5\u672c\u8a9e.txt", 0x800, "\u65e5\u672c\u8a9e.txt"},
        {"CP437", "plain", "target",
         "\x81"
         "ber.txt",
         0, "\u00fcber.txt"},
        // 0x5C as the second byte of a Shift-JIS character, which CP437 would split at.
        {"CP932", "plain", "target", "\x95\\.txt", 0, "\u8868.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = tmp.filePath(QString::fromUtf8(c.archiveFolder));
        const QString into = tmp.filePath(QString::fromUtf8(c.targetFolder));
        QDir(into).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString archive = folder + "/package.zip";
        ZipMember member = ZipMember::file(c.stored, "text");
        member.flags = c.flags;
        ASSERT_TRUE(writeBytes(archive, buildZip({member})));
        // Through the menu's own calls, which hand the paths over as the menu holds them.
        unpack::UnzipApi& unzip = unpack::realUnzip();
        unzip.addUNZIP_ArchiveName(archive);
        unzip.addUNZIP_RestoreStructure(-1);
        unzip.addUNZIP_ExtractTo(into);
        unzip.addUNZIP_Overwrite(kUnzipReplaceExisting);
        unzip.addUNZIP_SetWindowHandle(nullptr);
        ASSERT_EQ(unzip.addUNZIP(), kUnzipFinished) << unzip.lastOutcome().reason.toStdString();
        EXPECT_EQ(wideNames(into), std::vector<std::string>{c.onDisk});
        // The replace question's count speaks of the same file.
        EXPECT_EQ(unzip.addUNZIP_CountExisting(), 1);
    }
}

} // namespace
} // namespace tavimo::test
