#include "platform/programs.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <vector>

namespace tavimo::platform {

namespace {

QString systemText(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString result =
        length ? QString::fromWCharArray(text, int(length)).trimmed() : QStringLiteral("error %1").arg(code);
    if (text)
        ::LocalFree(text);
    return result;
}

std::vector<wchar_t> wide(const QString& text)
{
    std::vector<wchar_t> result(size_t(text.size()) + 1, L'\0');
    text.toWCharArray(result.data());
    return result;
}

// Windows' own command interpreter, from the system folder rather than whatever %ComSpec% says.
QString commandInterpreter()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    return QString::fromWCharArray(folder, int(length)) + QStringLiteral("\\cmd.exe");
}

bool createProcess(const QString& application, const QString& commandLine, const QString& workingFolder, QString& error)
{
    std::vector<wchar_t> app = wide(application);
    // CreateProcessW may write into the command line it is given.
    std::vector<wchar_t> line = wide(commandLine);
    std::vector<wchar_t> folder = wide(QDir::toNativeSeparators(workingFolder));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Not inheriting the menu's handles, in a process group of its own: the program outlives the
    // menu and a Ctrl+C meant for one does not reach the other.
    if (!::CreateProcessW(app.data(), line.data(), nullptr, nullptr, FALSE,
                          CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE | CREATE_UNICODE_ENVIRONMENT, nullptr,
                          workingFolder.isEmpty() ? nullptr : folder.data(), &startup, &process)) {
        error = systemText(::GetLastError());
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

class WindowsLauncher final : public ProgramLauncher {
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
        const QString file = QDir::toNativeSeparators(info.absoluteFilePath());
        const QString suffix = info.suffix().toLower();
        // The program's own name as its first argument, quoted: no path may hold a quote.
        if (suffix == u"exe" || suffix == u"com")
            return createProcess(file, QLatin1Char('"') + file + QLatin1Char('"'), workingFolder, error);
        // Batch files have no loader of their own: Windows runs them through cmd.exe /c, and
        // cmd takes off the outer pair of quotes of what follows /c, so the quoted path gets a
        // second pair around it (as "cmd /?" says for a line that starts with a quote).
        if (suffix == u"bat" || suffix == u"cmd") {
            const QString cmd = commandInterpreter();
            return createProcess(cmd, QStringLiteral("\"%1\" /c \"\"%2\"\"").arg(cmd, file), workingFolder, error);
        }
        error = QString::fromLatin1(kNotAProgram);
        return false;
    }
};

} // namespace

ProgramLauncher& systemLauncher()
{
    static WindowsLauncher launcher;
    return launcher;
}

// A "#!" line means nothing to Windows, which starts files by their suffix.
QStringList interpreterLine(const QString&)
{
    return {};
}

QString systemFailureLead(const QString& error)
{
    if (error == QLatin1String(kNotAProgram))
        return QStringLiteral("Not an executable program (.EXE, .COM, .BAT or .CMD): ");
    return {};
}

} // namespace tavimo::platform
