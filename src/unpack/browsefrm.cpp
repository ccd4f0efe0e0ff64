// The browser's pointer handlers.
#include "unpack/browsefrm.h"

#include "skin/formdirectory.h"

namespace tavimo::unpack {

using windowkit::Label;

BrowseFrm::BrowseFrm(FormDirectory& forms, QWidget* owner)
    : windowkit::SkinWindow(windowkit::browseFrmLayout(), owner), m_forms(forms)
{
    connect(this, &SkinWindow::mouseMoved, this, &BrowseFrm::Form_MouseMove);
    connect(this, &SkinWindow::closeRequested, this, &BrowseFrm::Cancel2_Click);
    connect(&Drive1, &windowkit::DriveList::changed, this, &BrowseFrm::Drive1_Change);
    connect(&Dir1, &windowkit::DirList::changed, this, &BrowseFrm::Dir1_Change);
    connect(&Ok1, &Image::mouseMoved, this, &BrowseFrm::Ok1_MouseMove);
    connect(&Cancel1, &Image::mouseMoved, this, &BrowseFrm::Cancel1_MouseMove);
    connect(&MakeDir1, &Image::mouseMoved, this, &BrowseFrm::MakeDir1_MouseMove);
    connect(&Makedir2, &Image::mouseMoved, this, &BrowseFrm::Makedir2_MouseMove);
    connect(&Ok2, &Image::clicked, this, &BrowseFrm::Ok2_Click);
    connect(&Cancel2, &Image::clicked, this, &BrowseFrm::Cancel2_Click);
    connect(&Makedir2, &Image::clicked, this, &BrowseFrm::Makedir2_Click);
    for (int i : {0, 1}) {
        connect(&DirPathLabel[i], &Label::mouseMoved, this, &BrowseFrm::DirPathLabel_MouseMove);
        connect(&Oklabel[i], &Label::mouseMoved, this, &BrowseFrm::Oklabel_MouseMove);
        connect(&Cancellabel[i], &Label::mouseMoved, this, &BrowseFrm::Cancellabel_MouseMove);
        connect(&Makedirlabel[i], &Label::mouseMoved, this, &BrowseFrm::Makedirlabel_MouseMove);
        connect(&Oklabel[i], &Label::clicked, this, &BrowseFrm::Oklabel_Click);
        connect(&Cancellabel[i], &Label::clicked, this, &BrowseFrm::Cancellabel_Click);
        connect(&Makedirlabel[i], &Label::clicked, this, &BrowseFrm::Makedirlabel_Click);
    }
    MakeDir1.setButton(&Makedirlabel[0], [this] { Makedirlabel_Click(0); });
    Ok1.setButton(&Oklabel[0], [this] { Oklabel_Click(0); });
    Cancel1.setButton(&Cancellabel[0], [this] { Cancellabel_Click(0); });
    setKeyOrder({&Drive1, &Dir1, &MakeDir1, &Ok1, &Cancel1}, [this] { Form_MouseMove(); });
    setCancelKey([this] { Cancel2_Click(); });
    setAccessiblePurpose(Drive1, QStringLiteral("drives"));
    setAccessiblePurpose(Dir1, QStringLiteral("folders"));
}

void BrowseFrm::Form_MouseMove()
{
    windowkit::hideHighlights({&Cancel2, &Ok2, &Makedir2});
}

void BrowseFrm::DirPathLabel_MouseMove(int)
{
    windowkit::hideHighlights({&Makedir2, &Ok2, &Cancel2});
}

void BrowseFrm::Ok1_MouseMove()
{
    highlight(Ok2);
}

void BrowseFrm::Oklabel_MouseMove(int)
{
    Ok1_MouseMove();
}

void BrowseFrm::Cancel1_MouseMove()
{
    highlight(Cancel2);
}

void BrowseFrm::Cancellabel_MouseMove(int)
{
    Cancel1_MouseMove();
}

void BrowseFrm::MakeDir1_MouseMove()
{
    highlight(Makedir2);
}

void BrowseFrm::Makedirlabel_MouseMove(int)
{
    MakeDir1_MouseMove();
}

void BrowseFrm::Makedir2_MouseMove()
{
    MakeDir1_MouseMove();
}

void BrowseFrm::Ok2_Click()
{
    okCommand();
}

void BrowseFrm::Oklabel_Click(int)
{
    Ok2_Click();
}

void BrowseFrm::Cancel2_Click()
{
    cancelCommand();
}

void BrowseFrm::Cancellabel_Click(int)
{
    Cancel2_Click();
}

void BrowseFrm::Makedir2_Click()
{
    newFolderCommand();
}

void BrowseFrm::Makedirlabel_Click(int)
{
    Makedir2_Click();
}

} // namespace tavimo::unpack
