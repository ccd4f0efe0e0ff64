// Starting a package file as a program.
#pragma once

#include <QString>
#include <QStringList>

namespace tavimo::platform {

// Why a program did not start, as the titles of the box that says so. Other failures carry the
// system's own reason.
inline constexpr char kFileNotFound[] = "File not found";
inline constexpr char kNotAProgram[] = "Not an executable program";
inline constexpr char kMediumForbidsPrograms[] = "Programs cannot run from this medium";
inline constexpr char kNotARegularFile[] = "Not a regular file";
inline constexpr char kByteOrderMark[] = "Byte-order mark before \"#!\"";

// Where a program is to start: on this machine, from the file as it is here (the menu), or on any
// standard system from a medium that may or may not keep execute bits (the disc checker).
enum class StartRules { ThisSystem, AnySystem };

// How the file `path` is started: `program` with `arguments`, or, when it cannot start, `error`
// (a title above or one naming the interpreter) and an empty `program`. Nothing but a regular
// file is ever opened, and that without waiting, so a named pipe or a device on the medium cannot
// hold the caller up.
struct ProgramStart {
    QString program;
    QStringList arguments;
    QString error;
    // The interpreter a "#!" line names, when it has one.
    QString interpreter;
};
ProgramStart planProgramStart(const QString& path, StartRules rules = StartRules::ThisSystem);

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts `path` as a detached program whose current folder is `workingFolder`, without a
    // shell and without arguments, and does not wait for it. A file without execute permission
    // (as on a medium mounted noexec or a FAT medium) that starts with "#!" is started through
    // the interpreter its first line names, with the file's path as its argument. On failure
    // returns false and sets `error` to the reason: one of the titles above or the system's.
    virtual bool start(const QString& path, const QString& workingFolder, QString& error) = 0;
};

ProgramLauncher& programLauncher();
// Installs `replacement` (not owned); nullptr restores the real one.
void setProgramLauncher(ProgramLauncher* replacement);

// The interpreter line of the file `path` ("#!" followed by the interpreter's path and at most one
// argument, as the system's loader reads it) as the interpreter and its argument; empty when the
// file does not start with one or is no regular file.
QStringList interpreterLine(const QString& path);

// The text of the box for a program the catalogue names `package` that did not start with
// `error`; it says the same as the title.
QString startFailureText(const QString& error, const QString& package);

// Each system's own part (posix/ and windows/programs.cpp): its launcher, and the start of the
// box's text, before the package's name, for the titles whose text says what this system needs of
// a program; empty for the others.
ProgramLauncher& systemLauncher();
QString systemFailureLead(const QString& error);

} // namespace tavimo::platform
