#include "platform/disclibs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <iconv.h>

#include <cstdlib>
#include <optional>

namespace tavimo::platform {

namespace {

constexpr char kPlatformVariable[] = "QT_QPA_PLATFORM";

// What the environment asked for before the disc's choice replaced it; unset: nothing replaced.
std::optional<std::optional<QByteArray>> g_platformBefore;

// Whether the running program is the disc's own loader, and if so, the disc's folder.
std::optional<QString> discOfLoader(const QString& running)
{
    const QFileInfo file(running);
    const QString suffix = QLatin1Char('/') + QLatin1String(kDiscCLibraryFolder);
    const QString folder = file.absolutePath();
    if (!file.fileName().startsWith(QLatin1String("ld-linux")) || !folder.endsWith(suffix))
        return std::nullopt;
    return folder.left(folder.size() - suffix.size());
}

QString runningProgram()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

} // namespace

QString runningProgramFolder()
{
    const QString program = runningProgram();
    if (std::optional<QString> disc = discOfLoader(program))
        return *disc;
    return program.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(program).absolutePath();
}

bool useDiscLibrariesOf(const QString& programFolder)
{
    const QString folder = programFolder + QLatin1Char('/') + QLatin1String(kDiscLibraryFolder);
#ifdef QT_STATIC
    // A disc's own Qt is part of the program; its folder holds the other libraries, and naming it
    // keeps Qt from loading plugins of another Qt that the environment points at.
    if (!QFileInfo(folder).isDir())
        return false;
#else
    if (!QFileInfo(folder + QStringLiteral("/platforms")).isDir())
        return false;
#endif
    QCoreApplication::setLibraryPaths({folder});
    // Qt would pick its Wayland plugin itself in a Wayland session; the disc has only the X11
    // one, so that is named, as the fallback of whatever the environment names.
    const bool set = qEnvironmentVariableIsSet(kPlatformVariable);
    const QByteArray wanted = qgetenv(kPlatformVariable);
    if (!wanted.contains("xcb")) {
        g_platformBefore = set ? std::optional<QByteArray>(wanted) : std::nullopt;
        qputenv(kPlatformVariable, wanted.isEmpty() ? QByteArray("xcb") : wanted + ";xcb");
    }
    return true;
}

void useDiscLibraries()
{
    // The application object that would report the program's folder does not exist yet.
    const QString program = runningProgram();
    if (program.isEmpty())
        return;
    if (discOfLoader(program) && qEnvironmentVariableIsSet("GCONV_PATH")) {
        // The C library reads the modules' folder once, at the first conversion.
        const iconv_t cd = ::iconv_open("UTF-8", "CP437");
        if (cd != iconv_t(-1))
            ::iconv_close(cd);
        qunsetenv("GCONV_PATH");
    }
    useDiscLibrariesOf(runningProgramFolder());
}

void restorePlatformChoice()
{
    if (!g_platformBefore)
        return;
    if (*g_platformBefore)
        qputenv(kPlatformVariable, **g_platformBefore);
    else
        qunsetenv(kPlatformVariable);
    g_platformBefore.reset();
}

} // namespace tavimo::platform
