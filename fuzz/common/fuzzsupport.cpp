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

void SilentDialogs::critical(const QString&, const QString&)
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
    if (!m_dir.isValid())
        violated("no temporary folder for the fuzz disc");
    QDir(m_dir.path()).mkpath(QStringLiteral("MENUDATA"));
    QFile catalogue(m_dir.filePath(QStringLiteral("MENUDATA/MENUDATA.INI")));
    if (!catalogue.open(QIODevice::WriteOnly))
        violated("cannot write the fuzz disc's catalogue");
    catalogue.write("GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo\r\n");
    catalogue.close();

    platform::setDialogs(&dialogs);
    Services services;
    services.midas = &m_midas;
    services.unzip = &m_unzip;
    services.programFolder = m_dir.path();
    services.currentFolder = m_dir.path();
    m_forms = std::make_unique<Forms>(services);
    for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm,
                      FormId::MakeDirFrm, FormId::UnzipFrm})
        m_forms->form(id);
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
