#include "platform/style.h"

namespace tavimo::platform {

// Qt picks Fusion itself here, or the desktop's style, which the Linux program has always used.
void useSkinStyle() {}

} // namespace tavimo::platform
