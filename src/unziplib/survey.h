// What a run would do to the chosen folder, asked before it writes anything: so that the caller can
// ask the user once whether existing files may be replaced.
#pragma once

#include "unziplib/extraction.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace tavimo::unziplib {

struct ExistingCount {
    // Entries that would replace a file, link or other non-folder already in the target folder;
    // -1 when the archive could not be read (why says so; the run itself will then fail).
    int64_t files = -1;
    QString why;
    // The archive's directory could not be read and an entry's end could not be found by its
    // local header: files counts only the entries before it, others may exist too.
    bool partial = false;
    bool aborted = false;
};

// Reads the archive's headers only (no data) and looks each entry's place up under the target
// folder, with the structure setting in force and the target matched as a run matches it. Creates
// nothing; a target that does not exist yet holds nothing. Several entries of one name count once;
// an entry whose place is a folder, or lies through a link or a file, counts not (the run refuses
// it). Costs one lookup per entry and, where the directory is damaged, one read of the archive
// (never inflating its data); stops soon once abort is set.
ExistingCount countExisting(const ExtractionSettings& settings, const std::atomic<bool>& abort);

} // namespace tavimo::unziplib
