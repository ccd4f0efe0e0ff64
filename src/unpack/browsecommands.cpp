// The browser's commands: load step, drive and folder changes, cancel and new folder.
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"
#include "startup/forms.h"

#include <QDir>

namespace tavimo::unpack {

void BrowseFrm::Form_Load()
{
}

void BrowseFrm::Drive1_Change()
{
}

void BrowseFrm::Dir1_Change()
{
    showFolder();
}

void BrowseFrm::showFolder()
{
    QString text = Dir1.path();
    if (!text.endsWith(QDir::separator()))
        text += QDir::separator();
    DirPathLabel.setCaption(text);
}

void BrowseFrm::cancelCommand()
{
    hide();
}

void BrowseFrm::newFolderCommand()
{
    m_forms.makeDirFrm().showModal();
}

void BrowseFrm::okCommand()
{
    hide();
}

} // namespace tavimo::unpack
