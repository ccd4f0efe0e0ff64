#include "platform/programs.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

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

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                   QString& error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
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
        const QFileInfo info(path);
        if (!info.exists()) {
            error = QString::fromLatin1(kFileNotFound);
            return false;
        }
        if (info.isDir()) {
            error = QString::fromLatin1(kNotAProgram);
            return false;
        }
        const QString file = info.absoluteFilePath();
        // The system's own answer: on a noexec mount an execute bit is not enough.
        if (::access(QFile::encodeName(file).constData(), X_OK) == 0)
            return startDetached(file, {}, workingFolder, error);

        QStringList line = interpreterLine(file);
        if (!line.isEmpty()) {
            const QString interpreter = line.takeFirst();
            if (!QFileInfo(interpreter).isFile()) {
                error = QStringLiteral("Interpreter not found: %1").arg(interpreter);
                return false;
            }
            return startDetached(interpreter, line << file, workingFolder, error);
        }
        error = QString::fromLatin1(onNoExecMount(file) ? kMediumForbidsPrograms : kNotAProgram);
        return false;
    }
};

DetachedLauncher g_detached;
ProgramLauncher* g_launcher = nullptr;

} // namespace

ProgramLauncher& programLauncher()
{
    return g_launcher ? *g_launcher : g_detached;
}

void setProgramLauncher(ProgramLauncher* replacement)
{
    g_launcher = replacement;
}

QStringList interpreterLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray head = file.read(kMaxInterpreterLine);
    if (!head.startsWith("#!"))
        return {};
    const qsizetype end = head.indexOf('\n');
    if (end >= 0)
        head.truncate(end);
    // A script saved with Windows line ends names "sh\r", which no system has.
    head = head.mid(2).trimmed();
    if (head.isEmpty())
        return {};
    // As the kernel reads it: the interpreter up to the first blank, then everything else as
    // one argument.
    qsizetype blank = 0;
    while (blank < head.size() && head[blank] != ' ' && head[blank] != '\t')
        ++blank;
    QStringList result{QFile::decodeName(head.left(blank))};
    const QByteArray argument = head.mid(blank).trimmed();
    if (!argument.isEmpty())
        result << QFile::decodeName(argument);
    return result;
}

QString startFailureText(const QString& error, const QString& package)
{
    if (error == QLatin1String(kFileNotFound))
        return QStringLiteral("Can't find the file: ") + package;
    if (error == QLatin1String(kMediumForbidsPrograms))
        return QStringLiteral("The medium does not allow programs to run: ") + package;
    if (error == QLatin1String(kNotAProgram))
        return QStringLiteral("Not an executable program (no execute permission, no \"#!\" line): ") + package;
    return QStringLiteral("Can't start the program %1: %2").arg(package, error);
}

} // namespace tavimo::platform
