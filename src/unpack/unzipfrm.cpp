// The progress window's pointer handlers.
#include "unpack/unzipfrm.h"

#include "skin/formdirectory.h"

namespace tavimo::unpack {

using windowkit::Label;

UnzipFrm::UnzipFrm(FormDirectory& forms, QWidget* owner)
    : windowkit::SkinWindow(windowkit::unzipFrmLayout(), owner), m_forms(forms)
{
    connect(this, &SkinWindow::mouseMoved, this, &UnzipFrm::Form_MouseMove);
    connect(this, &SkinWindow::closeRequested, this, &UnzipFrm::Cancel2_Click);
    connect(&Timer1, &windowkit::Timer::timer, this, &UnzipFrm::Timer1_Timer);
    connect(&Cancel1, &Image::mouseMoved, this, &UnzipFrm::Cancel1_MouseMove);
    connect(&Cancel2, &Image::clicked, this, &UnzipFrm::Cancel2_Click);
    for (int i : {0, 1}) {
        connect(&Cancellabel[i], &Label::mouseMoved, this, &UnzipFrm::Cancellabel_MouseMove);
        connect(&Cancellabel[i], &Label::clicked, this, &UnzipFrm::Cancellabel_Click);
    }
    Cancel1.setButton(&Cancellabel[0], [this] { Cancellabel_Click(0); });
    setKeyOrder({&Cancel1}, [this] { Form_MouseMove(); });
    setCancelKey([this] { Cancel2_Click(); });
    setAccessibleProgress(Picture1, Picture3, QStringLiteral("current file"));
    setAccessibleProgress(Picture2, Picture4, QStringLiteral("whole archive"));
}

void UnzipFrm::Form_MouseMove()
{
    Cancel2.setVisible(false);
}

void UnzipFrm::Cancel1_MouseMove()
{
    Cancel2.setVisible(true);
}

void UnzipFrm::Cancellabel_MouseMove(int)
{
    Cancel2.setVisible(true);
}

void UnzipFrm::Cancel2_Click()
{
    cancelCommand();
}

void UnzipFrm::Cancellabel_Click(int)
{
    Cancel2_Click();
}

} // namespace tavimo::unpack
