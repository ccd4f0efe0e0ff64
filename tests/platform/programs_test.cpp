// Starting package programs, above all from media where files carry no execute permission.
#include "casename.h"
#include "testsupport.h"

#include "platform/programs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tavimo {
namespace {

using test::PrintTo;

struct LineCase {
    const char* name;
    QByteArray head;
    QStringList want;
};

class InterpreterLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(InterpreterLine, IsReadAsTheSystemsLoaderReadsIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script"));
    test::writeFile(file, GetParam().head);
    EXPECT_EQ(platform::interpreterLine(file), GetParam().want);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Programs, InterpreterLine, ::testing::Values(
    LineCase{"plain",               "#!/bin/sh\necho\n",                 {"/bin/sh"}},
    LineCase{"one_argument_kept_whole", "#! /usr/bin/env  python3 -u \n", {"/usr/bin/env", "python3 -u"}},
    LineCase{"windows_line_end",    "#!/bin/sh\r\necho\r\n",             {"/bin/sh"}},
    LineCase{"no_line_end",         "#!/bin/sh",                         {"/bin/sh"}},
    LineCase{"empty_line",          "#!\n/bin/sh\n",                     {}},
    LineCase{"not_a_script",        "\x7f" "ELF\x02\x01",                {}},
    LineCase{"empty_file",          "",                                  {}}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// A script without execute permission runs through its interpreter with its own path as the
// argument, in the folder given, and nothing reads its name as shell words.
struct ScriptCase {
    const char* name;
    const char* firstLine;
};

class ScriptWithoutExecuteBit : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptWithoutExecuteBit, RunsThroughItsInterpreter)
{
    QTemporaryDir disc, current;
    const QString script = disc.filePath(QStringLiteral("My Setup $(touch injected);.sh"));
    test::writeFile(script, QByteArray(GetParam().firstLine) + "\n"
                                "printf '%s\\n' \"$0\" \"$(pwd)\" > ran.part && mv ran.part ran\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);

    QString error;
    ASSERT_TRUE(platform::programLauncher().start(script, current.path(), error)) << error.toStdString();
    const QString marker = current.filePath(QStringLiteral("ran"));
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(marker) && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(marker)) << "the script did not run";
    const QStringList lines = QString::fromLocal8Bit(test::readFile(marker)).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], script);
    EXPECT_EQ(QFileInfo(lines[1]).canonicalFilePath(), QFileInfo(current.path()).canonicalFilePath());
    EXPECT_FALSE(QFileInfo::exists(current.filePath(QStringLiteral("injected"))));
    EXPECT_FALSE(QFileInfo::exists(disc.filePath(QStringLiteral("injected"))));
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptWithoutExecuteBit,
                         ::testing::Values(ScriptCase{"interpreter", "#!/bin/sh"},
                                           ScriptCase{"interpreter_with_argument", "#!/usr/bin/env sh"},
                                           ScriptCase{"windows_line_end", "#!/bin/sh\r"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// What cannot be started says why, in the title and in the text alike.
TEST(Programs, WhatCannotStartSaysWhy)
{
    QTemporaryDir disc;
    const QString text = disc.filePath(QStringLiteral("README.TXT"));
    test::writeFile(text, "just text\n");
    const QString script = disc.filePath(QStringLiteral("SETUP.SH"));
    test::writeFile(script, "#!/no/such/interpreter\n");
    QDir(disc.path()).mkdir(QStringLiteral("FOLDER"));

    struct Case {
        QString path;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {disc.filePath(QStringLiteral("MISSING.EXE")), QStringLiteral("File not found"),
         QStringLiteral("Can't find the file: PKG")},
        {text, QStringLiteral("Not an executable program"),
         QStringLiteral("Not an executable program (no execute permission, no \"#!\" line): PKG")},
        {disc.filePath(QStringLiteral("FOLDER")), QStringLiteral("Not an executable program"),
         QStringLiteral("Not an executable program (no execute permission, no \"#!\" line): PKG")},
        {script, QStringLiteral("Interpreter not found: /no/such/interpreter"),
         QStringLiteral("Can't start the program PKG: Interpreter not found: /no/such/interpreter")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(platform::programLauncher().start(c.path, disc.path(), error)) << c.path.toStdString();
        EXPECT_EQ(error, c.title) << c.path.toStdString();
        EXPECT_EQ(platform::startFailureText(error, QStringLiteral("PKG")), c.text);
    }
    // The box for a medium that forbids programs (the mount is the end-to-end tests' business).
    EXPECT_EQ(platform::startFailureText(QString::fromLatin1(platform::kMediumForbidsPrograms), QStringLiteral("PKG")),
              QStringLiteral("The medium does not allow programs to run: PKG"));
}

} // namespace
} // namespace tavimo
