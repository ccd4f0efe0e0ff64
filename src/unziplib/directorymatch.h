// What the central directory adds to the entries that the header pass met: their method, flags,
// checksum and place, matched record by record in the order of the local headers.
#pragma once

#include "unziplib/entrydata.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavimo::unziplib {

// What the header pass keeps of each entry for matching, in archive order: small, as archives can
// have hundreds of thousands.
struct StoredEntry {
    uint64_t nameHash; // nameHash() of the stored name
    int64_t size;      // declared, -1 when not
};

struct DirectoryMatch {
    std::vector<EntryRecord> records; // one for each stored entry; known where matched
    bool allAgree = false;            // every entry matched its own record in name and size
};

// An entry is matched with the record in its place when either its name or its size agrees.
// Without a readable directory, or with another number of records, no entry is matched.
DirectoryMatch matchDirectory(const std::string& archivePath, const std::vector<StoredEntry>& stored);

// The entries' stored names as the directory has them, in archive order; none when it cannot be
// read.
std::vector<std::string> directoryNames(const std::string& archivePath);

} // namespace tavimo::unziplib
