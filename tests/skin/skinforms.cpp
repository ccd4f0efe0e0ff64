#include "skinforms.h"

#include "skin/skinreader.h"
#include "windowkit/skinwindow.h"

#include <stdexcept>

namespace tavimo::test {

SkinForms::SkinForms()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    writeFile(m_dir.filePath(QStringLiteral("MENUDATA/MENUDATA.INI")),
              "GAMES\\DEMO.ZIP,GAMES\\DEMO.NFO,GAMES\\DEMO.BMP,Demo\r\n");
    Services services;
    services.midas = &m_midas;
    services.unzip = &m_unzip;
    services.programFolder = m_dir.path();
    services.currentFolder = m_dir.path();
    m_forms = std::make_unique<Forms>(services);
    for (FormId id : {FormId::MainFrm, FormId::InitFrm, FormId::ViewNfoFrm, FormId::BrowseFrm,
                      FormId::MakeDirFrm, FormId::UnzipFrm})
        m_forms->form(id);
}

SkinForms::~SkinForms() = default;

windowkit::Control& SkinForms::control(FormId id, const char* name, int index)
{
    windowkit::Control* c = form(id).control(QString::fromLatin1(name), index);
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return *c;
}

void SkinForms::apply(const QStringList& lines)
{
    for (const QString& line : lines)
        skin::ApplySkinLine(*m_forms, line);
}

} // namespace tavimo::test
