// What starting a program means on every system: the launcher in use, and the boxes' texts the
// systems share; each system's own part is in posix/ and windows/.
#include "platform/programs.h"

namespace tavimo::platform {

namespace {

ProgramLauncher* g_launcher = nullptr;

} // namespace

ProgramLauncher& programLauncher()
{
    return g_launcher ? *g_launcher : systemLauncher();
}

void setProgramLauncher(ProgramLauncher* replacement)
{
    g_launcher = replacement;
}

QString startFailureText(const QString& error, const QString& package)
{
    if (error == QLatin1String(kFileNotFound))
        return QStringLiteral("Can't find the file: ") + package;
    if (error == QLatin1String(kMediumForbidsPrograms))
        return QStringLiteral("The medium does not allow programs to run: ") + package;
    const QString lead = systemFailureLead(error);
    if (!lead.isEmpty())
        return lead + package;
    return QStringLiteral("Can't start the program %1: %2").arg(package, error);
}

} // namespace tavimo::platform
