// The signals the menu takes so that a failed write is reported rather than the end of it.
#pragma once

namespace tavimo::platform {

// Makes writes that the system would answer with a signal that ends the program fail with an
// error instead. Call once at start-up.
void surviveWriteSignals();

} // namespace tavimo::platform
