// The platform layer on Windows: the drives are Windows' drive letters with the system drive
// among them, and packages start as Windows starts them: programs directly, batch files through
// cmd.exe, even from folders whose names hold blanks, and anything else is no program.
#include "platform/drives.h"
#include "platform/programs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tavimo::test {
namespace {

bool waitForFile(const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (QFile(path).size() > 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

TEST(WindowsDrives, AreDriveLettersWithTheSystemDrive)
{
    const QStringList roots = platform::driveRoots();
    EXPECT_EQ(platform::systemDrive(), QStringLiteral("C:\\"));
    EXPECT_TRUE(roots.contains(QStringLiteral("C:\\")));
    for (const QString& root : roots)
        EXPECT_TRUE(root.size() == 3 && root[0].isUpper() && root.endsWith(QLatin1String(":\\"))) << root.toStdString();
    EXPECT_EQ(platform::driveOf(QStringLiteral("d:/Games/x")), QStringLiteral("D:\\"));
}

TEST(WindowsPrograms, StartAsWindowsStartsThem)
{
    struct Case {
        const char* label;
        const char* file;
        QByteArray content; // written to the file; empty: the test program is copied there
        bool starts;
        const char* marker; // what started.txt holds afterwards
    };
    const Case cases[] = {
        {"program", "Setup Tool.EXE", {}, true, "exe"},
        {"batch file", "Run Me.BAT", "@echo off\r\necho bat> started.txt\r\n", true, "bat"},
        {"command script", "install.cmd", "@echo off\r\necho cmd> started.txt\r\n", true, "cmd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString folder = dir.filePath("Disc Folder");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + '/' + c.file;
        if (c.content.isEmpty()) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TAVIMO_MARKER_PROGRAM), path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.content) == c.content.size());
        }
        QString error;
        ASSERT_EQ(platform::programLauncher().start(QDir::toNativeSeparators(path), folder, error), c.starts)
            << error.toStdString();
        ASSERT_TRUE(waitForFile(folder + "/started.txt"));
        QFile marker(folder + "/started.txt");
        ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
        EXPECT_EQ(marker.readAll().trimmed(), QByteArray(c.marker));
    }
}

TEST(WindowsPrograms, WhatIsNoProgramSaysWhy)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("readme.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("#!/bin/sh\n") == 10);
    text.close();
    QString error;
    EXPECT_FALSE(platform::programLauncher().start(text.fileName(), dir.path(), error));
    EXPECT_EQ(error, QString::fromLatin1(platform::kNotAProgram));
    EXPECT_FALSE(platform::programLauncher().start(dir.filePath("missing.exe"), dir.path(), error));
    EXPECT_EQ(error, QString::fromLatin1(platform::kFileNotFound));
    EXPECT_TRUE(platform::interpreterLine(text.fileName()).isEmpty());
}

} // namespace
} // namespace tavimo::test
