#include "platform/signals.h"

namespace tavimo::platform {

// Windows ends no program for a write: a full disc or a closed pipe is an error of the write.
void surviveWriteSignals() {}

} // namespace tavimo::platform
