#include "menu/viewnfofrm.h"

namespace tavimo::menu {

ViewNfoFrm::ViewNfoFrm(FormDirectory&, QWidget* owner) : windowkit::SkinWindow(windowkit::viewNfoFrmLayout(), owner)
{
    connect(this, &SkinWindow::mouseMoved, this, &ViewNfoFrm::Form_MouseMove);
    connect(this, &SkinWindow::closeRequested, this, &ViewNfoFrm::Ok2_Click);
    connect(&Text1, &windowkit::MultiLineTextBox::mouseMoved, this, &ViewNfoFrm::Text1_MouseMove);
    connect(&Ok1, &Image::mouseMoved, this, &ViewNfoFrm::Ok1_MouseMove);
    connect(&Ok2, &Image::clicked, this, &ViewNfoFrm::Ok2_Click);
    for (int i : {0, 1}) {
        connect(&Oklabel[i], &windowkit::Label::mouseMoved, this, &ViewNfoFrm::Oklabel_MouseMove);
        connect(&Oklabel[i], &windowkit::Label::clicked, this, &ViewNfoFrm::Oklabel_Click);
    }
    // The text box keeps its keys for reading and typing; Tab leaves it and Esc closes.
    Ok1.setButton(&Oklabel[0], [this] { Oklabel_Click(0); });
    setKeyOrder({&Text1, &Ok1}, [this] { Form_MouseMove(); });
    setCancelKey([this] { Ok2_Click(); });
    setAccessiblePurpose(Text1, QStringLiteral("info text"));
}

void ViewNfoFrm::Form_MouseMove()
{
    Ok2.setVisible(false);
}

void ViewNfoFrm::Text1_MouseMove()
{
    Ok2.setVisible(false);
}

void ViewNfoFrm::Ok1_MouseMove()
{
    Ok2.setVisible(true);
}

void ViewNfoFrm::Oklabel_MouseMove(int)
{
    Ok2.setVisible(true);
}

// Closing the viewer ends its modal showing; the text stays for the next opening.
void ViewNfoFrm::Ok2_Click()
{
    hide();
}

void ViewNfoFrm::Oklabel_Click(int)
{
    Ok2_Click();
}

} // namespace tavimo::menu
