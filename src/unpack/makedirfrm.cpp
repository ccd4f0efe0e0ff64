// The new-folder window's pointer and key handlers.
#include "unpack/makedirfrm.h"

#include "skin/formdirectory.h"

namespace tavimo::unpack {

using windowkit::Label;

MakeDirFrm::MakeDirFrm(FormDirectory& forms, QWidget* owner)
    : windowkit::SkinWindow(windowkit::makeDirFrmLayout(), owner), m_forms(forms)
{
    connect(this, &SkinWindow::mouseMoved, this, &MakeDirFrm::Form_MouseMove);
    connect(this, &SkinWindow::closeRequested, this, &MakeDirFrm::Cancel2_Click);
    connect(&Text1, &windowkit::TextBox::keyPressed, this, &MakeDirFrm::Text1_KeyPress);
    connect(&Ok1, &Image::mouseMoved, this, &MakeDirFrm::Ok1_MouseMove);
    connect(&Cancel1, &Image::mouseMoved, this, &MakeDirFrm::Cancel1_MouseMove);
    connect(&Ok2, &Image::clicked, this, &MakeDirFrm::Ok2_Click);
    connect(&Cancel2, &Image::clicked, this, &MakeDirFrm::Cancel2_Click);
    for (int i : {0, 1}) {
        connect(&Oklabel[i], &Label::mouseMoved, this, &MakeDirFrm::Oklabel_MouseMove);
        connect(&Cancellabel[i], &Label::mouseMoved, this, &MakeDirFrm::Cancellabel_MouseMove);
        connect(&Oklabel[i], &Label::clicked, this, &MakeDirFrm::Oklabel_Click);
        connect(&Cancellabel[i], &Label::clicked, this, &MakeDirFrm::Cancellabel_Click);
    }
    Ok1.setButton(&Oklabel[0], [this] { Oklabel_Click(0); });
    Cancel1.setButton(&Cancellabel[0], [this] { Cancellabel_Click(0); });
    setKeyOrder({&Text1, &Ok1, &Cancel1}, [this] { Form_MouseMove(); });
    setCancelKey([this] { Cancel2_Click(); });
    setAccessiblePurpose(Text1, QStringLiteral("name of the new folder"));
}

void MakeDirFrm::Form_MouseMove()
{
    windowkit::hideHighlights({&Cancel2, &Ok2});
}

void MakeDirFrm::Ok1_MouseMove()
{
    highlight(Ok2);
}

void MakeDirFrm::Oklabel_MouseMove(int)
{
    Ok1_MouseMove();
}

void MakeDirFrm::Cancel1_MouseMove()
{
    highlight(Cancel2);
}

void MakeDirFrm::Cancellabel_MouseMove(int)
{
    Cancel1_MouseMove();
}

void MakeDirFrm::Ok2_Click()
{
    okCommand();
}

void MakeDirFrm::Oklabel_Click(int)
{
    Ok2_Click();
}

void MakeDirFrm::Cancel2_Click()
{
    cancelCommand();
}

void MakeDirFrm::Cancellabel_Click(int)
{
    Cancel2_Click();
}

void MakeDirFrm::Text1_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        okCommand();
}

} // namespace tavimo::unpack
