// How many files of an archive are already in a folder, asked before a run writes anything.
#pragma once

#include <QString>

#include <cstdint>

namespace tavimo::unpack {

// The entries of `archive` whose place under `folder` (folders of the archive kept, names as they
// stand, as a run writes them) already holds something that is not a folder. Reads the headers only and
// creates nothing; entries of one name count once; 0 when the folder does not exist; -1 when the
// archive cannot be read.
std::int64_t countExistingFiles(const QString& archive, const QString& folder);

} // namespace tavimo::unpack
