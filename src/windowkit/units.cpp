#include "windowkit/units.h"

#include <algorithm>
#include <cmath>

namespace tavimo::windowkit {

int twipsToPixels(double twips)
{
    if (!std::isfinite(twips))
        return 0;
    const double pixels = std::round(twips / kTwipsPerPixel);
    // Qt's geometry is int and X11's is 16-bit; keep absurd skin values from overflowing either.
    constexpr double kLimit = 30000.0;
    return static_cast<int>(std::clamp(pixels, -kLimit, kLimit));
}

double pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

namespace {

QPalette::ColorRole systemRole(unsigned index)
{
    switch (index) {
    case 0x01:                              // desktop
    case 0x05: return QPalette::Window;     // window background
    case 0x06: return QPalette::Dark;       // window frame
    case 0x07: return QPalette::WindowText; // menu text
    case 0x08: return QPalette::Text;       // window text
    case 0x0D: return QPalette::Highlight;
    case 0x0E: return QPalette::HighlightedText;
    case 0x0F: return QPalette::Button;          // button face
    case 0x10: return QPalette::Shadow;          // button shadow
    case 0x11: return QPalette::PlaceholderText; // grey text
    case 0x12: return QPalette::ButtonText;
    case 0x14: return QPalette::Light; // button highlight
    case 0x17: return QPalette::ToolTipText;
    case 0x18: return QPalette::ToolTipBase;
    default: return QPalette::WindowText;
    }
}

} // namespace

QColor colorFromValue(std::int32_t value, const QPalette& palette)
{
    const auto bits = static_cast<std::uint32_t>(value);
    if (bits & 0x80000000u)
        return palette.color(QPalette::Active, systemRole(bits & 0xFFu));
    return QColor(int(bits & 0xFFu), int((bits >> 8) & 0xFFu), int((bits >> 16) & 0xFFu));
}

} // namespace tavimo::windowkit
