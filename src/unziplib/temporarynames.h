// What the systems' target-folder code shares: the hidden names' form and their retries.
#pragma once

#include <cstdint>
#include <string>

namespace tavimo::unziplib {

// How many names taken by others, one after the other, are not chance.
inline constexpr int kTemporaryAttempts = 16;

// The next hidden name of this process: its id and a counter mixed (splitmix64) with key, the
// system's randomness taken once per process, so that no archive can know a name ahead.
std::string temporaryNameWith(uint64_t key, unsigned long processId);

} // namespace tavimo::unziplib
