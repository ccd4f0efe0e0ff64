#include "platform/fonts.h"

#include <system_error>

#include <dlfcn.h>

namespace tavimo::platform {

FontConfigWarmUp::FontConfigWarmUp()
{
    // fontconfig comes with the toolkit's own libraries, so it is looked up rather than linked:
    // a second initialisation after this one returns at once, and two at the same time are safe.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    try {
        m_thread = std::thread([init] { init(); });
    } catch (const std::system_error&) {
        // Only a head start: the toolkit reads the configuration itself when it needs it.
    }
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace tavimo::platform
