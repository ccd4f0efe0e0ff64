// The colours a control takes from the skin, set into its palette.
#pragma once

#include <QPalette>

#include <cstdint>
#include <optional>

class QWidget;

namespace tavimo::windowkit {

// Sets `role` of every colour group to the skin's `value`, or to what the window around has when
// the skin gives none.
void setRole(QWidget* widget, QPalette::ColorRole role, std::optional<std::int32_t> value);

} // namespace tavimo::windowkit
