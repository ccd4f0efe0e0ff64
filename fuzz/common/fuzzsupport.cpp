// Shared pieces of the fuzz targets.
#include "fuzzsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace tavimo::fuzz {

void startQt(int* argc, char*** argv)
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder keeps Qt from complaining about a missing or shared one.
    static QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    // Qt keeps the argument count by reference for the life of the application.
    static int count = *argc;
    new QApplication(count, *argv); // lives until the process ends, as libFuzzer's processes do
}

void SilentDialogs::showCritical(const QString&, const QString&)
{
    ++boxes;
}

void SilentDialogs::runModal(QWidget& window)
{
    window.hide();
}

void SilentDialogs::endProgram(int code)
{
    throw platform::ProgramEnded{code};
}

FuzzForms& FuzzForms::instance()
{
    static FuzzForms forms;
    return forms;
}

FuzzForms::FuzzForms()
{
    platform::setDialogs(&dialogs);
    m_quiet = std::make_unique<test::QuietForms>();
    if (!m_quiet->valid())
        violated("cannot write the fuzz disc");
    if (dialogs.boxes != 0)
        violated("the fuzz disc's windows did not come up without a message box");
}

void violated(const char* what)
{
    std::fprintf(stderr, "fuzz property violated: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace tavimo::fuzz
