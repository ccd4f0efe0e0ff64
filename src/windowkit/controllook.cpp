#include "windowkit/controllook.h"

#include "windowkit/units.h"

#include <QWidget>

namespace tavimo::windowkit {

void setRole(QWidget* widget, QPalette::ColorRole role, std::optional<std::int32_t> value)
{
    QPalette palette = widget->palette();
    const QPalette defaults = widget->parentWidget() ? widget->parentWidget()->palette() : QPalette();
    const QColor colour = value ? colorFromValue(*value, defaults) : defaults.color(role);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

} // namespace tavimo::windowkit
