#include "platform/programs.h"

#include <QFileInfo>
#include <QProcess>

namespace tavimo::platform {

namespace {

class DetachedLauncher final : public ProgramLauncher {
public:
    bool start(const QString& path, const QString& workingFolder, QString& error) override
    {
        const QFileInfo info(path);
        if (!info.exists()) {
            error = QStringLiteral("File not found");
            return false;
        }
        if (info.isDir() || !info.isExecutable()) {
            error = QStringLiteral("Not an executable program");
            return false;
        }
        QProcess process;
        process.setProgram(info.absoluteFilePath());
        process.setWorkingDirectory(workingFolder);
        process.setStandardInputFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid)) {
            error = process.errorString();
            return false;
        }
        return true;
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

} // namespace tavimo::platform
