// Starting a package file as a program.
#pragma once

#include <QString>

namespace tavimo::platform {

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts `path` as a detached program whose current folder is `workingFolder`, without a
    // shell and without arguments, and does not wait for it. On failure returns false and sets
    // `error` to the system's reason.
    virtual bool start(const QString& path, const QString& workingFolder, QString& error) = 0;
};

ProgramLauncher& programLauncher();
// Installs `replacement` (not owned); nullptr restores the real one.
void setProgramLauncher(ProgramLauncher* replacement);

} // namespace tavimo::platform
