// The units the skin and the layouts speak: twips for places and sizes, BBGGRR for colours.
#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace tavimo::windowkit {

// 15 twips make one logical pixel; Qt scales logical pixels for high-DPI screens.
constexpr double kTwipsPerPixel = 15.0;

// A colour value whose high bit is set names a system colour by its low byte; this one is the
// palette's highlighted-text colour.
constexpr std::int32_t kHighlightText = static_cast<std::int32_t>(0x8000000Eu);

int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

// Maps a colour value: BBGGRR for ordinary values, a palette role for system colours.
QColor colorFromValue(std::int32_t value, const QPalette& palette);

} // namespace tavimo::windowkit
