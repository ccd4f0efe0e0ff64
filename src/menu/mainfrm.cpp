// The main window's pointer handlers: hover highlights, the busy guard and the selection rule.
#include "menu/mainfrm.h"

#include "music/backgroundmusic.h"
#include "skin/formdirectory.h"

namespace tavimo::menu {

MainFrm::MainFrm(FormDirectory& forms)
    : windowkit::SkinWindow(windowkit::mainFrmLayout(), nullptr), m_forms(forms),
      m_music(std::make_unique<music::BackgroundMusic>(*forms.services().midas))
{
    connect(this, &SkinWindow::mouseMoved, this, &MainFrm::Form_MouseMove);
    connect(this, &SkinWindow::closeRequested, this, &MainFrm::Form_QueryUnload);
    connect(&List1, &ListBox::mouseMoved, this, &MainFrm::List1_MouseMove);
    connect(&List1, &ListBox::itemSelected, this, &MainFrm::List1_Click);
    connect(&Exit1, &Image::mouseMoved, this, &MainFrm::Exit1_MouseMove);
    connect(&Info1, &Image::mouseMoved, this, &MainFrm::Info1_MouseMove);
    connect(&Unpack1, &Image::mouseMoved, this, &MainFrm::Unpack1_MouseMove);
    connect(&Exit2, &Image::clicked, this, &MainFrm::Exit2_Click);
    connect(&Info2, &Image::clicked, this, &MainFrm::Info2_Click);
    connect(&Unpack2, &Image::clicked, this, &MainFrm::Unpack2_Click);
    for (int i : {0, 1}) {
        connect(&Exitlabel[i], &windowkit::Label::mouseMoved, this, &MainFrm::Exitlabel_MouseMove);
        connect(&InfoLabel[i], &windowkit::Label::mouseMoved, this, &MainFrm::InfoLabel_MouseMove);
        connect(&UnpackLabel[i], &windowkit::Label::mouseMoved, this, &MainFrm::UnpackLabel_MouseMove);
        connect(&Exitlabel[i], &windowkit::Label::clicked, this, &MainFrm::Exitlabel_Click);
        connect(&InfoLabel[i], &windowkit::Label::clicked, this, &MainFrm::InfoLabel_Click);
        connect(&UnpackLabel[i], &windowkit::Label::clicked, this, &MainFrm::UnpackLabel_Click);
    }

    // The keyboard presses a button through its caption's click handler, guards included.
    Info1.setButton(&InfoLabel[0], [this] { InfoLabel_Click(0); });
    Unpack1.setButton(&UnpackLabel[0], [this] { UnpackLabel_Click(0); });
    Exit1.setButton(&Exitlabel[0], [this] { Exitlabel_Click(0); });
    connect(&List1, &ListBox::enterPressed, this, &MainFrm::Unpack2_Click);
    setKeyOrder({&List1, &Info1, &Unpack1, &Exit1}, [this] { ResetHighlights(); });
    setAccessiblePurpose(List1, QStringLiteral("package titles"));
    setAccessiblePurpose(Picture1, QStringLiteral("package picture"));
}

MainFrm::~MainFrm() = default;

void MainFrm::Form_Load()
{
    m_music->start(m_forms.services().currentFolder);
    readCatalogue();
}

bool MainFrm::idle() const
{
    return !m_forms.busy();
}

void MainFrm::ResetHighlights()
{
    windowkit::hideHighlights({&Exit2, &Info2, &Unpack2});
}

void MainFrm::highlight(Image& image)
{
    windowkit::showHighlight(image, {&Exit2, &Info2, &Unpack2});
}

// The background and the title list are reset areas: no busy guard there.
void MainFrm::Form_MouseMove()
{
    ResetHighlights();
}

void MainFrm::List1_MouseMove()
{
    ResetHighlights();
}

void MainFrm::Exit1_MouseMove()
{
    if (!idle())
        return;
    highlight(Exit2);
}

void MainFrm::Exitlabel_MouseMove(int)
{
    Exit1_MouseMove();
}

void MainFrm::Info1_MouseMove()
{
    if (!idle())
        return;
    if (noSelection()) {
        ResetHighlights();
        return;
    }
    highlight(Info2);
}

void MainFrm::InfoLabel_MouseMove(int)
{
    Info1_MouseMove();
}

void MainFrm::Unpack1_MouseMove()
{
    if (!idle())
        return;
    if (noSelection()) {
        ResetHighlights();
        return;
    }
    highlight(Unpack2);
}

void MainFrm::UnpackLabel_MouseMove(int)
{
    Unpack1_MouseMove();
}

void MainFrm::Exit2_Click()
{
    if (!idle())
        return;
    exitCommand();
}

void MainFrm::Exitlabel_Click(int)
{
    Exit2_Click();
}

void MainFrm::Info2_Click()
{
    if (!idle())
        return;
    infoCommand();
}

void MainFrm::InfoLabel_Click(int)
{
    if (!idle())
        return;
    if (noSelection()) {
        ResetHighlights();
        return;
    }
    Info2_Click();
}

void MainFrm::Unpack2_Click()
{
    if (!idle())
        return;
    if (noSelection()) {
        ResetHighlights();
        return;
    }
    actionCommand();
}

void MainFrm::UnpackLabel_Click(int)
{
    Unpack2_Click();
}

void MainFrm::List1_Click()
{
    selectionStep();
}

// The system's close keystroke ends the program the way the exit button does, busy guard
// included, so closing mid-extraction cannot leave the archive half written without a word.
void MainFrm::Form_QueryUnload()
{
    Exit2_Click();
}

} // namespace tavimo::menu
