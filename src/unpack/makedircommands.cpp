// The new-folder window's commands.
#include "unpack/browsefrm.h"
#include "unpack/makedirfrm.h"
#include "startup/forms.h"

namespace tavimo::unpack {

void MakeDirFrm::okCommand()
{
    if (Text1.text().isEmpty())
        return;
    hide();
}

void MakeDirFrm::cancelCommand()
{
    hide();
}

} // namespace tavimo::unpack
