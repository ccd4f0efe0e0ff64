// The hidden names of content not complete yet: the same on every system; see targetfolder.h and
// temporarynames.h.
#include "unziplib/temporarynames.h"

#include "unziplib/targetfolder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace tavimo::unziplib {

std::string temporaryNameWith(uint64_t key, unsigned long processId)
{
    static std::atomic<uint64_t> counter{0};
    // fetch_add hands back the old count, so concurrent calls get different counts (1 is added so
    // the first is not 0). The steps below are reversible, so different counts cannot end in the
    // same digits within one process.
    uint64_t z = key + (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    char name[64];
    std::snprintf(name, sizeof name, "%s%lu-%016llx%s", kTemporaryPrefix, processId, (unsigned long long)z,
                  kTemporarySuffix);
    return name;
}

int makeTemporary(const std::function<int(const char* name)>& make, std::string* made)
{
    made->clear();
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string name = temporaryName();
        if (make(name.c_str()) == 0) {
            *made = std::move(name);
            return 0;
        }
        // make has to leave its reason in errno. Only a taken name is worth another try, with a
        // fresh name each time.
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

} // namespace tavimo::unziplib
