// What a run would do to the chosen folder, asked before it writes anything: so that the caller can
// ask the user once whether existing files may be replaced.
#pragma once

#include "unziplib/extraction.h"

#include <QString>

#include <cstdint>

namespace tavimo::unziplib {

struct ExistingCount
{
    // Entries that would replace a file, link or other non-folder already in the target folder;
    // -1 when the archive could not be read (why says so; the run itself will then fail).
    int64_t files = -1;
    QString why;
};

// Reads the archive's headers only (no data) and looks each entry's place up under the target
// folder, with the structure setting in force and the target matched as a run matches it. Creates
// nothing; a target that does not exist yet holds nothing. Several entries of one name count once;
// an entry whose place is a folder, or lies through a link or a file, counts not (the run refuses
// it). Costs one lookup per entry, a fraction of a run.
ExistingCount countExisting(const ExtractionSettings& settings);

}  // namespace tavimo::unziplib
