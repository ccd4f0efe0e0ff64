// The benchmarks run headless: offscreen Qt unless a platform is named, and a private runtime
// folder (Qt warns without one when it runs as root).
#pragma once

#include <QByteArray>
#include <QTemporaryDir>

namespace tavimo::bench {

// Call before constructing the application object; keep the result alive as long as it runs.
inline QTemporaryDir* prepareHeadlessQt()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    return &runtime;
}

} // namespace tavimo::bench
