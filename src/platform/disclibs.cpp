#include "platform/disclibs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace tavimo::platform {

bool useDiscLibrariesOf(const QString& programFolder)
{
    const QString folder = programFolder + QLatin1Char('/') + QLatin1String(kDiscLibraryFolder);
    if (!QFileInfo(folder + QStringLiteral("/platforms")).isDir())
        return false;
    QCoreApplication::setLibraryPaths({folder});
    const QByteArray wanted = qgetenv("QT_QPA_PLATFORM");
    if (!wanted.isEmpty() && !wanted.contains("xcb"))
        qputenv("QT_QPA_PLATFORM", wanted + ";xcb");
    return true;
}

void useDiscLibraries()
{
    // The application object that would report the program's folder does not exist yet.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!program.isEmpty())
        useDiscLibrariesOf(QFileInfo(program).absolutePath());
}

} // namespace tavimo::platform
