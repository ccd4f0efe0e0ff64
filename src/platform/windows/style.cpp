/*
 * Gives the application Qt's Fusion style; where Qt cannot create it, nothing changes.
 */
#include "platform/style.h"

#include <QApplication>
#include <QStyleFactory>

namespace tavimo::platform {

void useSkinStyle()
{
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
}

} // namespace tavimo::platform
