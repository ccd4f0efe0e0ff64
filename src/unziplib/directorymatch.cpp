// Matching the directory with the entries: see directorymatch.h.
#include "unziplib/directorymatch.h"

#include "unziplib/zipdirectory.h"

#include <optional>

namespace tavimo::unziplib {

// Pairs each stored entry with the directory record at the same position in archive order, while
// directoryNames lists the stored names in that same order. Each call reads the directory anew.
DirectoryMatch matchDirectory(const std::string& archivePath, const std::vector<StoredEntry>& stored)
{
    DirectoryMatch match;
    // Default records have known false, so the early returns below leave every entry unmatched.
    match.records.assign(stored.size(), {});
    const std::optional<std::vector<DirectoryEntry>> records = readCentralDirectory(archivePath);
    if (!records)
        return match;
    const std::vector<const DirectoryEntry*> order = inArchiveOrder(*records);
    if (order.size() != stored.size())
        return match;
    bool allAgree = true;
    for (size_t i = 0; i < order.size(); ++i) {
        const DirectoryEntry& d = *order[i];
        const bool sameName = d.nameHash == stored[i].nameHash;
        // An undeclared size (-1) agrees with any record, so such an entry is matched by its place
        // alone; a differing name then still clears allAgree.
        const bool sameSize = stored[i].size < 0 || uint64_t(stored[i].size) == d.size;
        if (sameName || sameSize)
            match.records[i] = {d.flags, d.method, d.crc, true, d.size, d.index, d.compressedSize, d.localHeaderOffset};
        allAgree = allAgree && sameName && sameSize;
    }
    match.allAgree = allAgree;
    return match;
}

std::vector<std::string> directoryNames(const std::string& archivePath)
{
    std::vector<std::string> names;
    const std::optional<std::vector<DirectoryEntry>> records = readCentralDirectory(archivePath, &names);
    if (!records || names.size() != records->size())
        return {};
    std::vector<std::string> ordered;
    ordered.reserve(names.size());
    // names follows the directory's own order, so a record's index finds its name, not its
    // position in this loop.
    for (const DirectoryEntry* d : inArchiveOrder(*records))
        ordered.push_back(std::move(names[d->index]));
    return ordered;
}

} // namespace tavimo::unziplib
