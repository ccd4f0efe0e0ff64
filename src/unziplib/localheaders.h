// An archive's entries by their local headers, front to back, without decoding any data: for a
// question asked before a run (which names are there), where the directory cannot be trusted.
// Data whose size its header leaves to a data descriptor is passed over by finding that descriptor,
// so the walk costs one read of the archive however much the data would inflate to.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavimo::unziplib {

struct LocalEntry {
    std::string_view name; // as stored
    uint16_t flags = 0;
    uint16_t method = 0;
};

enum class WalkEnd {
    Complete, // the last entry was followed by something other than an entry (its directory), or by the end
    NotZip,   // the file does not begin with an entry
    Unknown,  // an entry's end could not be found: the entries after it are not known
    Aborted,  // abort was set, or visit returned false
};

// Calls visit for each entry in the order of the file; it returns false to stop.
WalkEnd walkLocalHeaders(const std::string& path, const std::atomic<bool>& abort,
                         const std::function<bool(const LocalEntry&)>& visit);

} // namespace tavimo::unziplib
