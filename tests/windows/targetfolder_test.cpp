// The target folder on Windows: names that Windows reads as something other than a file of the
// folder are refused before anything is made, names are compared as Windows compares them, and
// content gets its name only when complete, also past 260 characters.
#include "unziplib/targetfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

namespace tavimo::test {
namespace {

using unziplib::PendingFile;
using unziplib::TargetFolder;

// QString gives UTF-8 here whatever the system's code page, so names outside ASCII reach the
// std::string interfaces unharmed.
std::string utf8(const QString& path)
{
    return path.toStdString();
}

// "(none)" tells a file that can't be opened from an empty one, so a missing file can't pass a
// comparison by accident.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Every name below folder, hidden ones too.
QStringList everything(const QString& folder)
{
    QStringList names;
    // Hidden and system entries are listed too, or a leftover with such attributes would go
    // unseen. The iterator promises no order, so callers compare at most one name.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    return names;
}

// Takes one entry the whole way: parent folder, pending file, content, commit. False means refused
// or failed, with the reason in why. An existing file that was kept still returns true, so callers
// that care must look at *result, which is set only once commit has run.
bool writeFile(TargetFolder& target, const std::string& relative, const QByteArray& data, bool replace,
               PendingFile::Commit* result, QString* why)
{
    const int dir = target.parentOf(relative, true, why);
    if (dir < 0)
        return false;
    // Lives only in this call: any return before commit discards it and leaves no partial file.
    PendingFile file;
    if (!file.create(target, dir, relative, 0644, why) || !file.write(data.constData(), size_t(data.size()), 0, why))
        return false;
    *result = file.commit(replace, nullptr, why);
    return *result != PendingFile::Commit::Failed;
}

struct HostileName {
    const char* label;
    const char* relative;
    const char* reason; // a part of the refusal
};

// GoogleTest finds this through the type's own namespace; without it a failing case would be shown
// as raw bytes.
void PrintTo(const HostileName& c, std::ostream* out)
{
    *out << c.label;
}

class WindowsNames : public ::testing::TestWithParam<HostileName> {};

// Each name is tried as a file and then as a folder on the way to another; the one listing at the
// end covers both attempts.
TEST_P(WindowsNames, AreRefusedAndNothingIsMade)
{
    const HostileName& c = GetParam();
    QTemporaryDir dir;
    TargetFolder target;
    QString why;
    ASSERT_TRUE(target.open(utf8(dir.path()), &why)) << why.toStdString();
    PendingFile::Commit result = PendingFile::Commit::Written;
    EXPECT_FALSE(writeFile(target, c.relative, "data", true, &result, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("refused for safety: "))) << why.toStdString();
    EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
    // Not as a folder on the way either.
    EXPECT_FALSE(target.makeFolder(std::string(c.relative) + "/inner", 0755, nullptr, &why));
    // Run before the listing, so that whatever it does to the folder is checked as well.
    target.applyFolderFixes();
    EXPECT_EQ(everything(dir.path()), QStringList());
}

// Each row needs its own reason. In "sub/nul" the bad part comes last, yet not even "sub" may be
// left behind. The text a\..\..\evil.txt is one name if only "/" separates, but Windows would
// enter a, climb twice and end outside the folder. The long path prefix also holds "?" and ":",
// but the backslash must be the reason given.
const HostileName kHostileNames[] = {
    {"device", "CON", "is a device on Windows"},
    {"device_any_case", "sub/nul", "is a device on Windows"},
    {"device_with_extension", "COM1.txt", "is a device on Windows"},
    {"printer_port", "lpt9", "is a device on Windows"},
    {"stream", "file.txt:hidden", "would name a stream"},
    {"drive_relative", "C:evil.txt", "would name a stream"},
    {"backslash_climbs", "a\\..\\..\\evil.txt", "separates folders"},
    {"long_path_prefix", "\\\\?\\C:\\evil.txt", "separates folders"},
    {"trailing_dot", "name.", "drops a dot or space"},
    {"trailing_space", "sub /file", "drops a dot or space"},
    {"wildcard", "what?.txt", "allows no \"?\""},
    {"control_character", "bell\x07.txt", "control character"},
};

INSTANTIATE_TEST_SUITE_P(Hostile, WindowsNames, ::testing::ValuesIn(kHostileNames),
                         [](const ::testing::TestParamInfo<HostileName>& named) {
                             // Labels become test names, so they must be unique and hold only
                             // letters, digits and underscores.
                             return std::string(named.param.label);
                         });

TEST(WindowsTargetFolder, NamesDifferingOnlyInCaseAreTheSameFile)
{
    QTemporaryDir dir;
    QFile old(dir.filePath("ReadMe.TXT"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    // Closing writes "old" to disk and lets go of the file, which is replaced further down.
    old.close();
    TargetFolder target;
    QString why;
    ASSERT_TRUE(target.open(utf8(dir.path()), &why));
    const int root = target.parentOf("readme.txt", false, &why);
    EXPECT_EQ(TargetFolder::existingAt(root, "readme.txt"), TargetFolder::Existing::Other);
    PendingFile::Commit result;
    // Without replace, the differently spelled name must find the old file: the call succeeds, but
    // reports Existed and changes nothing.
    ASSERT_TRUE(writeFile(target, "readme.txt", "new", false, &result, &why)) << why.toStdString();
    EXPECT_EQ(result, PendingFile::Commit::Existed);
    EXPECT_EQ(contentOf(dir.filePath("ReadMe.TXT")), "old");
    ASSERT_TRUE(writeFile(target, "README.txt", "new", true, &result, &why)) << why.toStdString();
    EXPECT_EQ(result, PendingFile::Commit::Written);
    EXPECT_EQ(contentOf(dir.filePath("readme.txt")), "new");
    // Exactly one file, hidden ones counted: neither a second spelling nor a temporary file is
    // left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(WindowsTargetFolder, AFolderNamedByItsShortNameIsThatFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Long folder name")));
    wchar_t shortPath[MAX_PATH] = {};
    const std::wstring longPath = QDir::toNativeSeparators(dir.filePath("Long folder name")).toStdWString();
    const DWORD n = ::GetShortPathNameW(longPath.c_str(), shortPath, MAX_PATH);
    ASSERT_GT(n, 0u);
    // Only the last part is kept, as the temporary folder's own path may be shortened as well.
    const QString shortName = QFileInfo(QString::fromWCharArray(shortPath, int(n))).fileName();
    // Where a folder has no short name, Windows hands back the long one and there is nothing to
    // test.
    if (shortName == QLatin1String("Long folder name"))
        GTEST_SKIP() << "this volume keeps no short names";
    TargetFolder target;
    QString why;
    ASSERT_TRUE(target.open(utf8(dir.path()), &why));
    PendingFile::Commit result;
    ASSERT_TRUE(writeFile(target, utf8(shortName) + "/file.txt", "in", true, &result, &why)) << why.toStdString();
    EXPECT_EQ(contentOf(dir.filePath("Long folder name/file.txt")), "in");
}

TEST(WindowsTargetFolder, ContentHasNoNameUntilCommittedAndLeavesNothingWhenDiscarded)
{
    QTemporaryDir dir;
    TargetFolder target;
    QString why;
    ASSERT_TRUE(target.open(utf8(dir.path()), &why));
    const int sub = target.parentOf("sub/file.bin", true, &why);
    ASSERT_GE(sub, 0) << why.toStdString();
    {
        // The inner block ends the pending file's life without a commit, which must remove its
        // temporary file; the folder made for it stays.
        PendingFile file;
        ASSERT_TRUE(file.create(target, sub, "sub/file.bin", 0644, &why)) << why.toStdString();
        ASSERT_TRUE(file.write("abc", 3, 0, &why));
        EXPECT_FALSE(QFile::exists(dir.filePath("sub/file.bin")));
        const QStringList during = everything(dir.path() + "/sub");
        ASSERT_EQ(during.size(), 1);
        EXPECT_TRUE(during[0].startsWith(QLatin1String(unziplib::kTemporaryPrefix))) << during[0].toStdString();
    }
    EXPECT_EQ(everything(dir.path()), QStringList{"sub"});
}

TEST(WindowsTargetFolder, WritesPastTheOldPathLimit)
{
    QTemporaryDir dir;
    TargetFolder target;
    QString why;
    ASSERT_TRUE(target.open(utf8(dir.path()), &why));
    std::string relative;
    // Twelve folders of 30 letters and a slash give 372 characters, 380 with the file name. Each
    // single name stays well below the limit of 255, so only the whole path is long.
    for (int i = 0; i < 12; ++i)
        relative += std::string(30, char('a' + i)) + "/";
    relative += "deep.txt";
    ASSERT_GT(dir.path().size() + qsizetype(relative.size()), 300);
    PendingFile::Commit result;
    ASSERT_TRUE(writeFile(target, relative, "deep", true, &result, &why)) << why.toStdString();
    // The prefix lifts the path limit for reading back, but also stops Windows from turning "/"
    // into "\", hence the native separators.
    EXPECT_EQ(
        contentOf(QStringLiteral("\\\\?\\") + QDir::toNativeSeparators(dir.filePath(QString::fromStdString(relative)))),
        "deep");
}

TEST(WindowsTargetFolder, SymbolicLinkEntriesBecomeFilesHoldingTheirText)
{
    QTemporaryDir dir;
    TargetFolder target;
    QString why;
    ASSERT_TRUE(target.open(utf8(dir.path()), &why));
    unziplib::EntryMeta meta;
    meta.type = unziplib::EntryMeta::Type::Symlink;
    meta.relativePath = "docs/latest";
    // From docs this climbs out of the target folder, which does no harm as long as it's only
    // stored as text.
    meta.linkTarget = "../../Windows/System32";
    ASSERT_EQ(unziplib::makeLink(target, meta, true, &why), PendingFile::Commit::Written) << why.toStdString();
    const QFileInfo made(dir.filePath("docs/latest"));
    // isFile follows links and would accept a link to a file, so isSymLink has to be asked too.
    EXPECT_TRUE(made.isFile() && !made.isSymLink());
    EXPECT_EQ(contentOf(made.filePath()), "../../Windows/System32");
}

TEST(WindowsTargetFolder, AFileInThePlaceOfAFolderIsRefused)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("sub"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TargetFolder target;
    QString why;
    ASSERT_TRUE(target.open(utf8(dir.path()), &why));
    // Never read: a refusal comes before writeFile stores a result.
    PendingFile::Commit result;
    EXPECT_FALSE(writeFile(target, "sub/file.txt", "x", true, &result, &why));
    EXPECT_TRUE(why.contains(QLatin1String("is a link or a file, not a folder"))) << why.toStdString();
}

} // namespace
} // namespace tavimo::test
