// The target folder's files, in both of the ways a file system allows: nameless until complete, or
// under a hidden name where the file system has no nameless files (FAT, network shares).
#include "unziplib/targetfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tavimo::test {
namespace {

using unziplib::PendingFile;
using unziplib::TargetFolder;

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

TEST(TargetFolder, PendingFilesGetTheirNameOnlyWhenCommitted)
{
    struct Case {
        const char* label;
        bool oldFile;
        enum { Commit, Keep, Discard } ending;
        QByteArray expected; // the content under the name afterwards
    };
    const Case cases[] = {
        {"new file", false, Case::Commit, "new"},
        {"replacing", true, Case::Commit, "new"},
        {"keeping the old one", true, Case::Keep, "old"},
        {"discarded", false, Case::Discard, "(none)"},
        {"discarded over an old one", true, Case::Discard, "old"},
    };
    for (const bool nameless : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameless ? "nameless: " : "hidden name: ") + c.label);
            QTemporaryDir dir;
            QDir().mkpath(dir.filePath("sub"));
            if (c.oldFile) {
                QFile old(dir.filePath("sub/file.txt"));
                ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
            }
            TargetFolder target;
            QString why;
            ASSERT_TRUE(target.open(QFile::encodeName(dir.path()).toStdString(), &why)) << why.toStdString();
            if (!nameless)
                target.noNamelessFiles();
            const int folder = target.parentOf("sub/file.txt", false, &why);
            ASSERT_GE(folder, 0) << why.toStdString();
            PendingFile file;
            ASSERT_TRUE(file.create(target, folder, "sub/file.txt", 0644, &why)) << why.toStdString();
            ASSERT_TRUE(file.write("new", 3, 0, &why));
            // Until it is committed, nothing of it is under its name.
            EXPECT_EQ(contentOf(dir.filePath("sub/file.txt")), c.oldFile ? "old" : "(none)");
            switch (c.ending) {
            case Case::Commit: EXPECT_EQ(file.commit(true, nullptr, &why), PendingFile::Commit::Written); break;
            case Case::Keep: EXPECT_EQ(file.commit(false, nullptr, &why), PendingFile::Commit::Existed); break;
            case Case::Discard: file.discard(); break;
            }
            EXPECT_EQ(contentOf(dir.filePath("sub/file.txt")), c.expected);
            const QStringList left =
                QDir(dir.filePath("sub")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            EXPECT_EQ(left, c.expected == "(none)" ? QStringList() : QStringList{"file.txt"});
        }
    }
}

TEST(TargetFolder, NeverWalksThroughALinkOrMakesTheTargetAgain)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("target"));
    QDir().mkpath(dir.filePath("outside"));
    ASSERT_EQ(::symlink("../outside", QFile::encodeName(dir.filePath("target/link")).constData()), 0);
    TargetFolder target;
    QString why;
    ASSERT_TRUE(target.open(QFile::encodeName(dir.filePath("target")).toStdString(), &why));
    EXPECT_LT(target.parentOf("link/deeper/file.txt", true, &why), 0);
    EXPECT_TRUE(why.contains("refused")) << why.toStdString();
    EXPECT_TRUE(QDir(dir.filePath("outside")).isEmpty());

    EXPECT_TRUE(target.gone().isEmpty());
    ASSERT_TRUE(QDir(dir.filePath("target")).removeRecursively());
    EXPECT_LT(target.parentOf("new/file.txt", true, &why), 0);
    EXPECT_TRUE(why.contains("removed")) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("target")));
}

} // namespace
} // namespace tavimo::test
