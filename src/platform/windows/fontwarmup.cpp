#include "platform/fonts.h"

namespace tavimo::platform {

// Qt draws with GDI on Windows, whose font list the system keeps: there is nothing to read ahead.
FontConfigWarmUp::FontConfigWarmUp() = default;

FontConfigWarmUp::~FontConfigWarmUp() = default;

} // namespace tavimo::platform
