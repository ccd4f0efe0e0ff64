/*
 * Ends the program through qFatal, naming the window, its actual class and the class wanted.
 */
#include "skin/formdirectory.h"

#include <QtGlobal>

namespace tavimo {

void FormDirectory::wrongClass(const windowkit::SkinWindow& window, const char* wanted)
{
    qFatal("%s is a %s, not the %s its caller asked for", window.formName().toUtf8().constData(), typeid(window).name(),
           wanted);
}

} // namespace tavimo
