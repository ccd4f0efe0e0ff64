#include "platform/programs.h"
#include "platform/timezone.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tavimo::platform {

namespace {

// The kernel reads no more of an interpreter line than this either.
constexpr qint64 kMaxInterpreterLine = 256;

bool onNoExecMount(const QString& path)
{
    struct statvfs info {};
    return ::statvfs(QFile::encodeName(path).constData(), &info) == 0 && (info.f_flag & ST_NOEXEC) != 0;
}

// The first bytes of a regular file, read without waiting: the file is opened non-blocking and
// checked again once open, so a name swapped for a pipe in between is caught too. False when it
// is no regular file.
bool readHead(const QByteArray& name, QByteArray& head)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return true; // unreadable: what can be done without reading it is still said
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        head.resize(kMaxInterpreterLine);
        const ssize_t got = ::read(fd, head.data(), size_t(head.size()));
        head.resize(got > 0 ? qsizetype(got) : 0);
    }
    ::close(fd);
    return regular;
}

// A "#!" line as the kernel splits it: the interpreter up to the first blank, then everything
// else as one argument. A carriage return is no blank to the kernel.
struct InterpreterLine {
    QByteArray interpreter;
    QByteArray argument;
    bool carriageReturn = false;
};

InterpreterLine splitInterpreterLine(QByteArray head)
{
    InterpreterLine line;
    const qsizetype end = head.indexOf('\n');
    if (end >= 0)
        head.truncate(end);
    head = head.mid(2);
    line.carriageReturn = head.contains('\r');
    // Started through the interpreter by the menu itself, a script saved with Windows line ends
    // still runs; only the kernel's own start takes the CR as part of the name.
    head = head.trimmed();
    qsizetype blank = 0;
    while (blank < head.size() && head[blank] != ' ' && head[blank] != '\t')
        ++blank;
    line.interpreter = head.left(blank);
    line.argument = head.mid(blank).trimmed();
    return line;
}

// The interpreters every system the disc is for has (merged /usr: /bin/sh is /usr/bin/sh), and
// the ones users are known to name that it lacks.
QString notOnStandardSystem(const QString& interpreter)
{
    static const char* const standard[] = {"sh", "bash", "dash", "env", "perl", "python3", "awk"};
    QString name = interpreter;
    if (name.startsWith(QLatin1String("/bin/")))
        name = QStringLiteral("/usr") + name;
    if (!name.startsWith(QLatin1String("/usr/bin/")))
        return QStringLiteral("%1 is not on a standard system").arg(interpreter);
    name = name.mid(9);
    for (const char* known : standard) {
        if (name == QLatin1String(known))
            return {};
    }
    if (name == QLatin1String("python") || name.startsWith(QLatin1String("python2")))
        return QStringLiteral("%1 is not on Debian 12, which has no Python 2 (it has /usr/bin/python3)")
            .arg(interpreter);
    return QStringLiteral("%1 is not on a standard system (that has /bin/sh, /bin/bash, /usr/bin/env, "
                          "/usr/bin/perl and /usr/bin/python3)")
        .arg(interpreter);
}

// The command `/usr/bin/env ARGUMENT` runs: its first word that is no option or variable.
QString envCommand(const QString& argument)
{
    for (const QString& word : argument.split(u' ', Qt::SkipEmptyParts)) {
        if (!word.startsWith(u'-') && !word.contains(u'='))
            return word.contains(u'/') ? word : QStringLiteral("/usr/bin/") + word;
    }
    return {};
}

QString interpreterFault(const InterpreterLine& line, bool kernelStarts, StartRules rules)
{
    const QString interpreter = QFile::decodeName(line.interpreter);
    if (line.carriageReturn && (kernelStarts || rules == StartRules::AnySystem))
        return QStringLiteral("Windows line end in the \"#!\" line: the system looks for \"%1\\r\"").arg(interpreter);
    if (!interpreter.startsWith(u'/'))
        return QStringLiteral("Interpreter path not absolute: %1 (the system does not search for it)").arg(interpreter);
    if (rules == StartRules::ThisSystem)
        return QFileInfo(interpreter).isFile() ? QString()
                                               : QStringLiteral("Interpreter not found: %1").arg(interpreter);
    QString missing = notOnStandardSystem(interpreter);
    if (missing.isEmpty() && interpreter.endsWith(QLatin1String("/env"))) {
        const QString command = envCommand(QFile::decodeName(line.argument));
        if (!command.isEmpty())
            missing = notOnStandardSystem(command);
    }
    return missing.isEmpty() ? QString() : QStringLiteral("Interpreter ") + missing;
}

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder, QString& error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessEnvironment(programEnvironment());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        error = process.errorString();
        return false;
    }
    return true;
}

class DetachedLauncher final : public ProgramLauncher {
public:
    bool start(const QString& path, const QString& workingFolder, QString& error) override
    {
        const ProgramStart plan = planProgramStart(path);
        if (plan.program.isEmpty()) {
            error = plan.error;
            return false;
        }
        return startDetached(plan.program, plan.arguments, workingFolder, error);
    }
};

} // namespace

ProgramStart planProgramStart(const QString& path, StartRules rules)
{
    ProgramStart plan;
    const QString file = QFileInfo(path).absoluteFilePath();
    const QByteArray name = QFile::encodeName(file);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        plan.error = QString::fromLatin1(kFileNotFound);
        return plan;
    }
    if (S_ISDIR(info.st_mode)) {
        plan.error = QString::fromLatin1(kNotAProgram);
        return plan;
    }
    QByteArray head;
    if (!S_ISREG(info.st_mode) || !readHead(name, head)) {
        plan.error = QString::fromLatin1(kNotARegularFile);
        return plan;
    }
    // The system's own answer: on a noexec mount an execute bit is not enough. Any other system
    // keeps the bits as the medium has them.
    const bool executable =
        rules == StartRules::ThisSystem ? ::access(name.constData(), X_OK) == 0 : (info.st_mode & 0111) != 0;
    if (head.startsWith("\xEF\xBB\xBF#!")) {
        plan.error = QString::fromLatin1(kByteOrderMark);
        return plan;
    }
    if (head.startsWith("#!")) {
        const InterpreterLine line = splitInterpreterLine(head);
        plan.interpreter = QFile::decodeName(line.interpreter);
        if (line.interpreter.isEmpty()) {
            plan.error = QString::fromLatin1(kNotAProgram);
            return plan;
        }
        plan.error = interpreterFault(line, executable, rules);
        if (!plan.error.isEmpty())
            return plan;
        if (executable) {
            plan.program = file;
            return plan;
        }
        plan.program = plan.interpreter;
        if (!line.argument.isEmpty())
            plan.arguments << QFile::decodeName(line.argument);
        plan.arguments << file;
        return plan;
    }
    // Any other file is the system's to judge when it may run; a medium for every system
    // needs it to be a program of the system's own format.
    const bool elf = head.startsWith("\x7F"
                                     "ELF");
    if (executable && (rules == StartRules::ThisSystem || elf)) {
        plan.program = file;
        return plan;
    }
    if (onNoExecMount(file) && (rules == StartRules::ThisSystem || elf))
        plan.error = QString::fromLatin1(kMediumForbidsPrograms);
    else
        plan.error = QString::fromLatin1(kNotAProgram);
    return plan;
}

ProgramLauncher& systemLauncher()
{
    static DetachedLauncher launcher;
    return launcher;
}

QStringList interpreterLine(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    QByteArray head;
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode) || !readHead(name, head) ||
        !head.startsWith("#!"))
        return {};
    const InterpreterLine line = splitInterpreterLine(head);
    if (line.interpreter.isEmpty())
        return {};
    QStringList result{QFile::decodeName(line.interpreter)};
    if (!line.argument.isEmpty())
        result << QFile::decodeName(line.argument);
    return result;
}

QString systemFailureLead(const QString& error)
{
    if (error == QLatin1String(kNotAProgram))
        return QStringLiteral("Not an executable program (no execute permission, no \"#!\" line): ");
    if (error == QLatin1String(kNotARegularFile))
        return QStringLiteral("Not a program file but a named pipe, a device or a socket: ");
    if (error == QLatin1String(kByteOrderMark))
        return QStringLiteral("The program's first line starts with a byte-order mark before \"#!\" (saved as "
                              "UTF-8 with BOM), so the system does not see its interpreter: ");
    return {};
}

} // namespace tavimo::platform
