#include "menu/initfrm.h"

namespace tavimo::menu {

InitFrm::InitFrm(Forms&, QWidget* owner) : windowkit::SkinWindow(windowkit::initFrmLayout(), owner)
{
    connect(this, &SkinWindow::deactivated, this, &InitFrm::Form_LostFocus);
    connect(this, &SkinWindow::closeRequested, this, &InitFrm::Form_LostFocus);
    setCancelKey([this] { Form_LostFocus(); });
}

void InitFrm::showMessage(const QString& text)
{
    Label1.setCaption(text);
    showModeless();
}

void InitFrm::Form_LostFocus()
{
    hide();
}

} // namespace tavimo::menu
