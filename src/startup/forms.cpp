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

bool Forms::arrives(FormId id)
{
    bool& arrived = m_arrived[static_cast<size_t>(id)];
    if (arrived)
        return false;
    arrived = true; // before the load step, which may ask for its own window again
    return true;
}

menu::MainFrm& Forms::builtMainFrm()
{
    if (!m_mainFrm)
        m_mainFrm = std::make_unique<menu::MainFrm>(*this);
    return *m_mainFrm;
}

menu::InitFrm& Forms::builtInitFrm()
{
    if (!m_initFrm)
        m_initFrm = std::make_unique<menu::InitFrm>(*this, &builtMainFrm());
    return *m_initFrm;
}

menu::ViewNfoFrm& Forms::builtViewNfoFrm()
{
    if (!m_viewNfoFrm)
        m_viewNfoFrm = std::make_unique<menu::ViewNfoFrm>(*this, &builtMainFrm());
    return *m_viewNfoFrm;
}

unpack::BrowseFrm& Forms::builtBrowseFrm()
{
    if (!m_browseFrm)
        m_browseFrm = std::make_unique<unpack::BrowseFrm>(*this, &builtMainFrm());
    return *m_browseFrm;
}

unpack::MakeDirFrm& Forms::builtMakeDirFrm()
{
    if (!m_makeDirFrm)
        m_makeDirFrm = std::make_unique<unpack::MakeDirFrm>(*this, &builtBrowseFrm());
    return *m_makeDirFrm;
}

unpack::UnzipFrm& Forms::builtUnzipFrm()
{
    if (!m_unzipFrm)
        m_unzipFrm = std::make_unique<unpack::UnzipFrm>(*this, &builtMainFrm());
    return *m_unzipFrm;
}

void Forms::buildHidden()
{
    builtMainFrm();
    builtInitFrm();
    builtViewNfoFrm();
    builtBrowseFrm();
    builtMakeDirFrm();
    builtUnzipFrm();
}

menu::MainFrm& Forms::mainFrm()
{
    menu::MainFrm& window = builtMainFrm();
    if (arrives(FormId::MainFrm)) {
        window.Form_Load();
        created(FormId::MainFrm);
    }
    return window;
}

// An owned window's owner comes into being first, as it did when the owned window was the
// first to ask for it.
menu::InitFrm& Forms::initFrm()
{
    mainFrm();
    menu::InitFrm& window = builtInitFrm();
    if (arrives(FormId::InitFrm))
        created(FormId::InitFrm);
    return window;
}

menu::ViewNfoFrm& Forms::viewNfoFrm()
{
    mainFrm();
    menu::ViewNfoFrm& window = builtViewNfoFrm();
    if (arrives(FormId::ViewNfoFrm))
        created(FormId::ViewNfoFrm);
    return window;
}

unpack::BrowseFrm& Forms::browseFrm()
{
    mainFrm();
    unpack::BrowseFrm& window = builtBrowseFrm();
    if (arrives(FormId::BrowseFrm)) {
        window.Form_Load();
        created(FormId::BrowseFrm);
    }
    return window;
}

unpack::MakeDirFrm& Forms::makeDirFrm()
{
    browseFrm();
    unpack::MakeDirFrm& window = builtMakeDirFrm();
    if (arrives(FormId::MakeDirFrm))
        created(FormId::MakeDirFrm);
    return window;
}

unpack::UnzipFrm& Forms::unzipFrm()
{
    mainFrm();
    unpack::UnzipFrm& window = builtUnzipFrm();
    if (arrives(FormId::UnzipFrm))
        created(FormId::UnzipFrm);
    return window;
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
    if (!m_arrived[static_cast<size_t>(id)])
        return nullptr;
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
