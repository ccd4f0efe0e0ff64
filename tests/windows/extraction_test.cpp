// Whole runs of the extraction layer on Windows: archives unpacked byte for byte into nested
// folders, the replace question's count seeing names as Windows does, archives naming what
// Windows reads as devices or streams refused with nothing written, names beyond ASCII, in the
// paths and in the archive, landing on disk exactly as they read, and links of every kind the
// system can make, in the target or above it, leading nothing outside.
#include "zipbuilder.h"

#include "unpack/unzipapi.h"
#include "unziplib/addunzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <functional>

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

    QString target() const { return targetFolder.isEmpty() ? tmp.filePath("target") : targetFolder; }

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
    QString targetFolder; // when not "target" in tmp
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

TEST_F(WindowsRun, WritesPathsPastTheOldLimit)
{
    std::string relative;
    for (int i = 0; i < 12; ++i)
        relative += std::string(30, char('a' + i)) + "/";
    relative += "deep.txt";
    ASSERT_GT(target().size() + qsizetype(relative.size()), 400);
    ASSERT_EQ(extract({ZipMember::file(relative, "deep"), ZipMember::file("top.txt", "top")}), kUnzipFinished)
        << addUNZIP_LastOutcome().reason.toStdString();
    QFile deep(QStringLiteral("\\\\?\\") + QDir::toNativeSeparators(target() + '/' + QString::fromStdString(relative)));
    ASSERT_TRUE(deep.open(QIODevice::ReadOnly));
    EXPECT_EQ(deep.readAll(), "deep");
    EXPECT_EQ(contentOf("top.txt"), "top");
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

// What Windows or Wine can put in a folder's place: false when this system cannot make it.
using LinkMaker = std::function<bool(const QString& link, const QString& to)>;

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// A junction (a mount point reparse point), as "mklink /J" makes it.
bool makeJunction(const QString& link, const QString& to)
{
    if (!::CreateDirectoryW(native(link).c_str(), nullptr))
        return false;
    const HANDLE folder = ::CreateFileW(native(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const std::wstring substitute = L"\\??\\" + native(QDir(to).absolutePath());
    const std::wstring print = native(QDir(to).absolutePath());
    // The mount point layout of REPARSE_DATA_BUFFER, which mingw's headers leave to the DDK.
    struct {
        DWORD tag;
        WORD dataLength, reserved;
        WORD substituteOffset, substituteLength, printOffset, printLength;
        wchar_t names[2 * MAX_PATH + 2];
    } data{};
    data.tag = IO_REPARSE_TAG_MOUNT_POINT;
    data.substituteLength = WORD(substitute.size() * sizeof(wchar_t));
    data.printOffset = WORD(data.substituteLength + sizeof(wchar_t));
    data.printLength = WORD(print.size() * sizeof(wchar_t));
    std::copy(substitute.begin(), substitute.end(), data.names);
    std::copy(print.begin(), print.end(), data.names + substitute.size() + 1);
    data.dataLength = WORD(4 * sizeof(WORD) + data.printOffset + data.printLength + sizeof(wchar_t));
    DWORD returned = 0;
    const bool made =
        folder != INVALID_HANDLE_VALUE &&
        ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data, 8 + data.dataLength, nullptr, 0, &returned, nullptr);
    if (folder != INVALID_HANDLE_VALUE)
        ::CloseHandle(folder);
    if (!made)
        ::RemoveDirectoryW(native(link).c_str());
    return made;
}

bool isReparsePoint(const QString& path)
{
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A directory symbolic link, as "mklink /D" makes it (in developer mode without a privilege).
bool makeDirectoryLink(const QString& link, const QString& to)
{
    // Wine's stub says yes and makes nothing: what is there tells.
    return ::CreateSymbolicLinkW(native(link).c_str(), native(to).c_str(),
                                 SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
           isReparsePoint(link);
}

// Runs a program of the host's own, as Wine starts one, until done says it has done its work
// (Wine cannot wait for a host process). False where this is no Wine or done never comes.
bool runOnHost(const char* program,
               const std::function<QStringList(const std::function<QString(const QString&)>&)>& arguments,
               const std::function<bool()>& done)
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    using DosName = wchar_t*(CDECL*)(const char*);
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto unixName =
        reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
    const auto dosName =
        reinterpret_cast<DosName>(reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (!unixName || !dosName)
        return false;
    const auto hostPath = [&](const QString& path) {
        char* name = unixName(native(path).c_str());
        const QString text = name ? QString::fromUtf8(name) : QString();
        ::HeapFree(::GetProcessHeap(), 0, name);
        return text;
    };
    wchar_t* found = dosName(program);
    if (!found)
        return false;
    const std::wstring file = found;
    ::HeapFree(::GetProcessHeap(), 0, found);
    QString command = QString::fromLatin1(program);
    for (const QString& argument : arguments(hostPath))
        command += QStringLiteral(" \"%1\"").arg(argument);
    std::wstring line = command.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (int wait = 0; wait < 200 && !done(); ++wait)
        ::Sleep(50);
    return done();
}

// A symbolic link of the host's own on a Wine drive, made by the host's ln. Only under Wine.
bool makeHostLink(const QString& link, const QString& to)
{
    return runOnHost(
        "/bin/ln",
        [&](const auto& host) {
            return QStringList{"-s", host(to), host(link)};
        },
        [&] { return isReparsePoint(link); });
}

bool removeHostLink(const QString& link)
{
    return runOnHost(
        "/bin/rm", [&](const auto& host) { return QStringList{host(link)}; },
        [&] { return ::GetFileAttributesW(native(link).c_str()) == INVALID_FILE_ATTRIBUTES; });
}

bool removeFolderLink(const QString& link)
{
    return ::RemoveDirectoryW(native(link).c_str());
}

struct LinkKind {
    const char* label;
    LinkMaker make;
    std::function<bool(const QString& link)> remove; // the link only, never what it leads to
};

void PrintTo(const LinkKind& kind, std::ostream* out)
{
    *out << kind.label;
}

// Every name below folder, the entries of links too but never what they lead to.
QStringList namesBelow(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        names << QDir(folder).relativeFilePath(path);
        if (!isReparsePoint(path) && QFileInfo(path).isDir())
            for (const QString& name : namesBelow(path))
                names << QDir(folder).relativeFilePath(path) + '/' + name;
    }
    names.sort();
    return names;
}

class WindowsLinks : public WindowsRun, public ::testing::WithParamInterface<LinkKind> {
protected:
    void makeLink(const QString& link, const QString& to)
    {
        if (!GetParam().make(link, to))
            GTEST_SKIP() << "this system cannot make a " << GetParam().label;
        links.push_back(link);
    }

    // Before the temporary folder goes: nothing may be removed through them.
    void TearDown() override
    {
        for (const QString& link : links)
            EXPECT_TRUE(GetParam().remove(link)) << link.toStdString();
    }

    QStringList links;
};

TEST_P(WindowsLinks, InTheArchivesPathAreRefusedWithNothingWrittenThrough)
{
    struct Case {
        const char* label;
        QString link; // made in the target, to a folder outside it
        std::vector<ZipMember> members;
        const char* reason;
    };
    QString deep;
    for (char c = 'a'; c < 'j'; ++c)
        deep += (deep.isEmpty() ? "" : "/") + QString(30, QChar(c));
    const Case cases[] = {
        {"a file's folder", "docs", {ZipMember::file("docs/evil.txt", "x")}, "is a link or a file, not a folder"},
        {"a deeper folder", "a/b", {ZipMember::file("a/b/c/evil.txt", "x")}, "is a link or a file, not a folder"},
        {"a folder entry", "docs", {ZipMember::folder("docs/"), ZipMember::file("docs/evil.txt", "x")}, "a link"},
        {"in another case", "Docs", {ZipMember::file("docs/evil.txt", "x")}, "is a link or a file, not a folder"},
        {"past 260 characters",
         deep + "/docs",
         {ZipMember::file(deep.toStdString() + "/docs/evil.txt", "x")},
         "is a link or a file, not a folder"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case in a folder of its own: nothing is removed while links are about.
        const QString box = tmp.filePath(QStringLiteral("case%1").arg(++n));
        const QString outside = box + "/outside";
        targetFolder = box + "/target";
        ASSERT_TRUE(QDir().mkpath(outside));
        const QString link = targetFolder + '/' + c.link;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        makeLink(link, outside);
        if (IsSkipped())
            return;
        const QStringList before = namesBelow(targetFolder);
        EXPECT_EQ(extract(c.members), kUnzipFailed);
        const UnzipOutcome outcome = addUNZIP_LastOutcome();
        EXPECT_TRUE(outcome.reason.startsWith(QLatin1String("refused for safety")) ||
                    outcome.reason.startsWith(QLatin1String("cannot create the folder")))
            << outcome.reason.toStdString();
        EXPECT_TRUE(outcome.reason.contains(QLatin1String(c.reason))) << outcome.reason.toStdString();
        EXPECT_EQ(namesBelow(outside), QStringList());
        EXPECT_EQ(namesBelow(targetFolder), before);
        EXPECT_TRUE(isReparsePoint(link));
    }
}

TEST_P(WindowsLinks, AboveTheTargetLeadToTheFolderTheyNameAndNoFurther)
{
    // The folder picked is reached through a link, as on Linux: the files land in the folder the
    // link leads to, and nowhere else.
    const QString real = tmp.filePath("real");
    ASSERT_TRUE(QDir().mkpath(real));
    makeLink(tmp.filePath("via"), real);
    if (IsSkipped())
        return;
    const QString archive = tmp.filePath("package.zip");
    ASSERT_TRUE(
        writeBytes(archive, buildZip({ZipMember::file("docs/readme.txt", "text"), ZipMember::file("top.txt", "top")})));
    addUNZIP_ArchiveName(archive.toUtf8().constData());
    addUNZIP_RestoreStructure(-1);
    addUNZIP_ExtractTo(tmp.filePath("via/target").toUtf8().constData());
    addUNZIP_Overwrite(kUnzipReplaceExisting);
    addUNZIP_SetWindowHandle(nullptr);
    ASSERT_EQ(addUNZIP(), kUnzipFinished) << addUNZIP_LastOutcome().reason.toStdString();
    EXPECT_EQ(namesBelow(real), (QStringList{"target", "target/docs", "target/docs/readme.txt", "target/top.txt"}));
    EXPECT_EQ(namesBelow(tmp.path()), (QStringList{"package.zip", "real", "real/target", "real/target/docs",
                                                   "real/target/docs/readme.txt", "real/target/top.txt", "via"}));
}

const LinkKind kLinkKinds[] = {
    {"junction", makeJunction, removeFolderLink},
    {"directory symbolic link", makeDirectoryLink, removeFolderLink},
    {"host symbolic link", makeHostLink, removeHostLink},
};

INSTANTIATE_TEST_SUITE_P(Kinds, WindowsLinks, ::testing::ValuesIn(kLinkKinds),
                         [](const ::testing::TestParamInfo<LinkKind>& kind) {
                             std::string name = kind.param.label;
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

// A drive of its own, small and nearly empty (smallvolume.sh makes one as T:): the free-space
// check with the system's own count of free bytes.
class WindowsSmallDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive = qEnvironmentVariable("TAVIMO_SMALL_DRIVE");
        if (drive.isEmpty())
            GTEST_SKIP() << "no small drive (TAVIMO_SMALL_DRIVE) for this run";
    }

    int64_t freeBytes() const
    {
        ULARGE_INTEGER available{};
        EXPECT_TRUE(::GetDiskFreeSpaceExW(native(drive).c_str(), &available, nullptr, nullptr));
        return int64_t(available.QuadPart);
    }

    int32_t extract(const QString& archive, const QString& into)
    {
        addUNZIP_ArchiveName(archive.toUtf8().constData());
        addUNZIP_RestoreStructure(-1);
        addUNZIP_ExtractTo(into.toUtf8().constData());
        addUNZIP_Overwrite(kUnzipReplaceExisting);
        addUNZIP_SetWindowHandle(nullptr);
        return addUNZIP();
    }

    QString drive;
    QTemporaryDir tmp; // on another drive, where the archives are
};

TEST_F(WindowsSmallDrive, RunNeedingMoreThanTheFreeSpaceIsRefusedBeforeAnythingIsWritten)
{
    const QString target = drive + "target";
    const int64_t free = freeBytes();
    ASSERT_GT(free, 0);
    // One byte more than the drive has, with the small file before it.
    const QString archive = tmp.filePath("large.zip");
    const QByteArray small("a small file before the large one\n");
    ASSERT_TRUE(writeZipWithLargeEntry(archive, free - small.size() + 1));
    EXPECT_EQ(extract(archive, target), kUnzipFailed);
    const UnzipOutcome outcome = addUNZIP_LastOutcome();
    // The words of the Linux program's reason, the folder as the run names it.
    const QRegularExpression reason(
        QStringLiteral("^the archive needs %1 bytes but (.+) has only (\\d+) bytes free$").arg(free + 1));
    const QRegularExpressionMatch match = reason.match(outcome.reason);
    ASSERT_TRUE(match.hasMatch()) << outcome.reason.toStdString();
    EXPECT_EQ(QDir::fromNativeSeparators(match.captured(1)).toLower(), QDir::fromNativeSeparators(target).toLower());
    // The target folder the run made, empty; nothing else.
    EXPECT_EQ(namesBelow(drive), QStringList{"target"});
    EXPECT_LE(match.captured(2).toLongLong(), free);
    EXPECT_GE(match.captured(2).toLongLong(), freeBytes());

    // What fits is written, so the refusal was the free space's.
    const QString fits = tmp.filePath("fits.zip");
    ASSERT_TRUE(writeZipWithLargeEntry(fits, freeBytes() / 2));
    EXPECT_EQ(extract(fits, target), kUnzipFinished) << addUNZIP_LastOutcome().reason.toStdString();
    EXPECT_EQ(namesBelow(drive), (QStringList{"target", "target/big.bin", "target/small.txt"}));

    // Into the drive's root itself, folders and all.
    const QString nested = tmp.filePath("nested.zip");
    ASSERT_TRUE(writeBytes(nested, buildZip({ZipMember::file("docs/readme.txt", "text")})));
    EXPECT_EQ(extract(nested, drive), kUnzipFinished) << addUNZIP_LastOutcome().reason.toStdString();
    EXPECT_EQ(namesBelow(drive + "docs"), QStringList{"readme.txt"});
}

} // namespace
} // namespace tavimo::test
