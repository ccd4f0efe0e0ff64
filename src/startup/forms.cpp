#include "startup/forms.h"

#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "menu/viewnfofrm.h"
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"
#include "unpack/unzipfrm.h"

namespace tavimo {

Forms::Forms(const Services& services) : m_services(services) {}

// Owned windows go before their owners, which would otherwise delete them a second time.
Forms::~Forms()
{
    m_unzipFrm.reset();
    m_makeDirFrm.reset();
    m_browseFrm.reset();
    m_viewNfoFrm.reset();
    m_initFrm.reset();
    m_mainFrm.reset();
}

menu::MainFrm& Forms::mainFrm()
{
    if (!m_mainFrm) {
        m_mainFrm = std::make_unique<menu::MainFrm>(*this);
        m_mainFrm->Form_Load();
        created(FormId::MainFrm);
    }
    return *m_mainFrm;
}

menu::InitFrm& Forms::initFrm()
{
    if (!m_initFrm) {
        m_initFrm = std::make_unique<menu::InitFrm>(*this, &mainFrm());
        created(FormId::InitFrm);
    }
    return *m_initFrm;
}

menu::ViewNfoFrm& Forms::viewNfoFrm()
{
    if (!m_viewNfoFrm) {
        m_viewNfoFrm = std::make_unique<menu::ViewNfoFrm>(*this, &mainFrm());
        created(FormId::ViewNfoFrm);
    }
    return *m_viewNfoFrm;
}

unpack::BrowseFrm& Forms::browseFrm()
{
    if (!m_browseFrm) {
        m_browseFrm = std::make_unique<unpack::BrowseFrm>(*this, &mainFrm());
        m_browseFrm->Form_Load();
        created(FormId::BrowseFrm);
    }
    return *m_browseFrm;
}

unpack::MakeDirFrm& Forms::makeDirFrm()
{
    if (!m_makeDirFrm) {
        m_makeDirFrm = std::make_unique<unpack::MakeDirFrm>(*this, &browseFrm());
        created(FormId::MakeDirFrm);
    }
    return *m_makeDirFrm;
}

unpack::UnzipFrm& Forms::unzipFrm()
{
    if (!m_unzipFrm) {
        m_unzipFrm = std::make_unique<unpack::UnzipFrm>(*this, &mainFrm());
        created(FormId::UnzipFrm);
    }
    return *m_unzipFrm;
}

windowkit::SkinWindow& Forms::form(FormId id)
{
    switch (id) {
    case FormId::MainFrm: return mainFrm();
    case FormId::InitFrm: return initFrm();
    case FormId::ViewNfoFrm: return viewNfoFrm();
    case FormId::BrowseFrm: return browseFrm();
    case FormId::MakeDirFrm: return makeDirFrm();
    case FormId::UnzipFrm: return unzipFrm();
    }
    return mainFrm();
}

windowkit::SkinWindow* Forms::existing(FormId id) const
{
    switch (id) {
    case FormId::MainFrm: return m_mainFrm.get();
    case FormId::InitFrm: return m_initFrm.get();
    case FormId::ViewNfoFrm: return m_viewNfoFrm.get();
    case FormId::BrowseFrm: return m_browseFrm.get();
    case FormId::MakeDirFrm: return m_makeDirFrm.get();
    case FormId::UnzipFrm: return m_unzipFrm.get();
    }
    return nullptr;
}

bool Forms::idle()
{
    return unzipFrm().Timer1.interval() == 0;
}

} // namespace tavimo
