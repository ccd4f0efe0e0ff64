// The extraction run's status display and cancel.
#include "unpack/unzipapi.h"
#include "unpack/unzipfrm.h"
#include "startup/forms.h"

namespace tavimo::unpack {

void UnzipFrm::Timer1_Timer()
{
}

void UnzipFrm::cancelCommand()
{
    m_forms.services().unzip->addUNZIP_Abort(-1);
    Timer1.setInterval(0);
    Picture3.setWidth(0);
    Picture4.setWidth(0);
    hide();
}

} // namespace tavimo::unpack
