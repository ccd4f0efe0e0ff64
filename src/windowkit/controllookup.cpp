// A control looked up by a name the layout lacks, or as a kind it is not.
#include "windowkit/skinwindow.h"

#include <QtGlobal>

namespace tavimo::windowkit {

void SkinWindow::wrongControl(const char* name, int index, const char* wanted, const char* actual) const
{
    const QByteArray window = m_name.toUtf8();
    if (!actual)
        qFatal("%s has no control %s (index %d) to give as a %s", window.constData(), name, index, wanted);
    qFatal("%s's control %s (index %d) is a %s, not a %s", window.constData(), name, index, actual, wanted);
}

} // namespace tavimo::windowkit
