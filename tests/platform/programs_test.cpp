// Starting package programs, above all from media where files carry no execute permission.
#include "casename.h"
#include "testsupport.h"

#include "platform/programs.h"
#include "platform/timezone.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    test::writeFile(script, QByteArray(GetParam().firstLine) +
                                "\n"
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

// The menu reads the time zone once per run through TZ, and the programs it starts still get the
// environment it was given: the user's own TZ, or none at all.
TEST(Programs, StartedProgramsGetTheTimeZoneVariableTheMenuGot)
{
    QTemporaryDir disc, current;
    const QString script = disc.filePath(QStringLiteral("zone.sh"));
    test::writeFile(script, "#!/bin/sh\nprintf '%s' \"${TZ-unset}\" > zone.part && mv zone.part zone\n");
    const QString marker = current.filePath(QStringLiteral("zone"));
    auto zoneOfAStartedProgram = [&]() -> QByteArray {
        QFile::remove(marker);
        QString error;
        if (!platform::programLauncher().start(script, current.path(), error))
            return "not started: " + error.toUtf8();
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(marker) && !deadline.hasExpired())
            QTest::qWait(20);
        return test::readFile(marker);
    };
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray was = qgetenv("TZ");

    qputenv("TZ", "Europe/Berlin");
    platform::readTimeZoneOncePerRun();
    EXPECT_EQ(qgetenv("TZ"), "Europe/Berlin");
    EXPECT_EQ(zoneOfAStartedProgram(), "Europe/Berlin");

    qunsetenv("TZ");
    const time_t noon = 1'750'000'000;
    tm before{};
    ::tzset();
    ::localtime_r(&noon, &before);
    platform::readTimeZoneOncePerRun();
    EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");
    tm after{};
    ::tzset();
    ::localtime_r(&noon, &after);
    EXPECT_EQ(after.tm_hour, before.tm_hour) << "the zone named is not the system's default";
    EXPECT_EQ(::mktime(&after), noon);
    EXPECT_EQ(zoneOfAStartedProgram(), "unset");

    if (wasSet)
        qputenv("TZ", was);
    else
        qunsetenv("TZ");
}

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

// What the system makes of a file's first line, for the menu here and for a disc meant for every
// system alike: the reason a start would fail, or (empty) none.
struct RuleCase {
    const char* name;
    QByteArray head;
    bool executable;
    platform::StartRules rules;
    const char* error;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(StartRules, SayWhyTheSystemCannotStartIt)
{
    const RuleCase& c = GetParam();
    QTemporaryDir disc;
    const QString script = disc.filePath(QStringLiteral("SETUP"));
    test::writeFile(script, c.head + "echo\n");
    // A tool of the disc's own beside the script, which "#!mytool" does not reach.
    test::writeFile(disc.filePath(QStringLiteral("mytool")), "#!/bin/sh\n");
    QFile::setPermissions(disc.filePath(QStringLiteral("mytool")), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner |
                                      (c.executable ? QFile::ExeOwner : QFile::Permissions()));
    const platform::ProgramStart plan = platform::planProgramStart(script, c.rules);
    EXPECT_EQ(plan.error, QString::fromUtf8(c.error));
    EXPECT_EQ(plan.program.isEmpty(), !plan.error.isEmpty());
}

constexpr auto kHere = platform::StartRules::ThisSystem;
constexpr auto kAny = platform::StartRules::AnySystem;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Programs, StartRules, ::testing::Values(
    RuleCase{"script",                          "#!/bin/sh\n",            true,  kHere, ""},
    RuleCase{"script_anywhere",                 "#!/bin/sh\n",            false, kAny,  ""},
    RuleCase{"windows_line_end_started_by_system", "#!/bin/sh\r\n",      true,  kHere, "Windows line end in the \"#!\" line: the system looks for \"/bin/sh\\r\""},
    RuleCase{"windows_line_end_anywhere",       "#!/bin/sh\r\n",         false, kAny,  "Windows line end in the \"#!\" line: the system looks for \"/bin/sh\\r\""},
    RuleCase{"windows_line_end_after_argument", "#!/bin/sh -e\r\n",      true,  kHere, "Windows line end in the \"#!\" line: the system looks for \"/bin/sh\\r\""},
    RuleCase{"byte_order_mark",                 "\xEF\xBB\xBF#!/bin/sh\n", true, kHere, "Byte-order mark before \"#!\""},
    RuleCase{"byte_order_mark_anywhere",        "\xEF\xBB\xBF#!/bin/sh\n", false, kAny, "Byte-order mark before \"#!\""},
    RuleCase{"tool_beside_it",                  "#!mytool\n",              false, kHere, "Interpreter path not absolute: mytool (the system does not search for it)"},
    RuleCase{"tool_beside_it_anywhere",         "#!./mytool\n",            true,  kAny,  "Interpreter path not absolute: ./mytool (the system does not search for it)"},
    RuleCase{"python2",                         "#!/usr/bin/python2\n",    true,  kAny,  "Interpreter /usr/bin/python2 is not on Debian 12, which has no Python 2 (it has /usr/bin/python3)"},
    RuleCase{"python2_through_env",             "#!/usr/bin/env python2\n", true, kAny,  "Interpreter /usr/bin/python2 is not on Debian 12, which has no Python 2 (it has /usr/bin/python3)"},
    RuleCase{"python3_through_env",             "#!/usr/bin/env -S python3 -u\n", true, kAny, ""},
    RuleCase{"unusual_interpreter",             "#!/opt/tools/bin/tclsh\n", true, kAny,  "Interpreter /opt/tools/bin/tclsh is not on a standard system"},
    RuleCase{"program_without_execute_bit",     "\x7F" "ELF\x02\x01\x01", false, kAny, "Not an executable program"},
    RuleCase{"text_with_execute_bit",           "echo hi\n",               true,  kAny,  "Not an executable program"}),
    [](const auto& tested) { return std::string(tested.param.name); });
// clang-format on

// A name on the medium that is a named pipe or a device is refused before anything opens it: a
// blocking open of a pipe that no one writes to would freeze the menu. While the start runs, a
// watcher opens the pipe's writing end whenever someone reads it, which both records the fault
// and ends it, so the test never hangs.
TEST(Programs, NoRegularFileIsOpenedOrStarted)
{
    QTemporaryDir disc;
    const QString fifo = disc.filePath(QStringLiteral("SETUP.SH"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString device = disc.filePath(QStringLiteral("DEVICE"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));

    for (const QString& path : {fifo, device}) {
        std::atomic<bool> done{false};
        std::atomic<bool> opened{false};
        std::thread watcher([&] {
            while (!done) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QString error;
        const bool started = platform::programLauncher().start(path, disc.path(), error);
        done = true;
        watcher.join();
        EXPECT_FALSE(started) << path.toStdString();
        EXPECT_FALSE(opened) << "the start opened the pipe";
        EXPECT_EQ(error, QStringLiteral("Not a regular file")) << path.toStdString();
        EXPECT_EQ(platform::startFailureText(error, QStringLiteral("PKG")),
                  QStringLiteral("Not a program file but a named pipe, a device or a socket: PKG"));
    }
}

} // namespace
} // namespace tavimo
