// The main window's commands: selection, info, action and exit.
#include "menu/initfrm.h"
#include "menu/mainfrm.h"
#include "menu/viewnfofrm.h"
#include "music/backgroundmusic.h"
#include "platform/dialogs.h"
#include "startup/forms.h"
#include "unpack/browsefrm.h"
#include "unpack/unzipapi.h"

namespace tavimo::menu {

void MainFrm::readCatalogue()
{
    // Filled in with the catalogue reader.
}

void MainFrm::selectionStep()
{
    List2.setListIndex(List1.listIndex());
    List3.setListIndex(List1.listIndex());
    List4.setListIndex(List1.listIndex());
}

void MainFrm::infoCommand()
{
    if (!idle())
        return;
    m_forms.viewNfoFrm().showModal();
}

void MainFrm::actionCommand()
{
    if (!idle())
        return;
    if (noSelection()) {
        ResetHighlights();
        return;
    }
    if (UnpackLabel[0].caption() != SetupButTxt.text()) {
        m_forms.browseFrm().showModal();
        return;
    }
}

void MainFrm::exitCommand()
{
    if (!idle())
        return;
    m_forms.services().unzip->addUNZIP_Abort(-1);
    m_music->stop();
    platform::dialogs().endProgram(0);
}

} // namespace tavimo::menu
