#include "startup/forms.h"

#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "menu/viewnfofrm.h"
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"
#include "unpack/unzipapi.h"
#include "unpack/unzipfrm.h"

#include <utility>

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

namespace {

template <class Window, class... Args>
Window& buildOnce(std::unique_ptr<Window>& slot, Args&&... args)
{
    if (!slot)
        slot = std::make_unique<Window>(std::forward<Args>(args)...);
    return *slot;
}

} // namespace

menu::MainFrm& Forms::builtMainFrm()
{
    return buildOnce(m_mainFrm, *this);
}
menu::InitFrm& Forms::builtInitFrm()
{
    return buildOnce(m_initFrm, *this, &builtMainFrm());
}
menu::ViewNfoFrm& Forms::builtViewNfoFrm()
{
    return buildOnce(m_viewNfoFrm, *this, &builtMainFrm());
}
unpack::BrowseFrm& Forms::builtBrowseFrm()
{
    return buildOnce(m_browseFrm, *this, &builtMainFrm());
}
unpack::MakeDirFrm& Forms::builtMakeDirFrm()
{
    return buildOnce(m_makeDirFrm, *this, &builtBrowseFrm());
}
unpack::UnzipFrm& Forms::builtUnzipFrm()
{
    return buildOnce(m_unzipFrm, *this, &builtMainFrm());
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

template <class Window>
Window& Forms::bringIn(Window& window, FormId id, void (Window::*loadStep)())
{
    if (arrives(id)) {
        if (loadStep)
            (window.*loadStep)();
        created(id);
    }
    return window;
}

menu::MainFrm& Forms::mainFrm()
{
    return bringIn(builtMainFrm(), FormId::MainFrm, &menu::MainFrm::Form_Load);
}

// An owned window's owner comes into being first, as it did when the owned window was the
// first to ask for it.
menu::InitFrm& Forms::initFrm()
{
    mainFrm();
    return bringIn(builtInitFrm(), FormId::InitFrm);
}

menu::ViewNfoFrm& Forms::viewNfoFrm()
{
    mainFrm();
    return bringIn(builtViewNfoFrm(), FormId::ViewNfoFrm);
}

unpack::BrowseFrm& Forms::browseFrm()
{
    mainFrm();
    return bringIn(builtBrowseFrm(), FormId::BrowseFrm, &unpack::BrowseFrm::Form_Load);
}

unpack::MakeDirFrm& Forms::makeDirFrm()
{
    browseFrm();
    return bringIn(builtMakeDirFrm(), FormId::MakeDirFrm);
}

unpack::UnzipFrm& Forms::unzipFrm()
{
    mainFrm();
    return bringIn(builtUnzipFrm(), FormId::UnzipFrm);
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

QString Forms::baseFolder()
{
    return mainFrm().baseFolder();
}

QString Forms::packageFile()
{
    return mainFrm().packageFile();
}

bool Forms::busy()
{
    return unzipFrm().busy();
}

void Forms::abortExtraction()
{
    m_services.unzip->addUNZIP_Abort(-1);
}

void Forms::showMessage(const QString& text)
{
    initFrm().showMessage(text);
}

} // namespace tavimo
