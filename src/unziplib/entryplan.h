// Decides where an archive entry may be written inside the target folder, or why it must be refused.
// Archive names are untrusted: they may climb out with "..", be absolute, use "\" (archives made on
// Windows) or be links that point elsewhere. Everything here works on names alone, so the same rules
// hold whether or not anything exists on disk yet.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace tavimo::unziplib {

enum class EntryKind { File, Directory, Symlink, Other };

struct EntryPlan {
    bool skip = false;          // nothing to create (the folder itself, or a folder when flattening)
    std::string relativePath;   // "/"-separated, inside the target folder
    std::string hardlinkTarget; // for a hard link: the "/"-separated path it links to
    // For a symbolic link whose text climbs back with "..": the folders it climbs out of, as paths
    // inside the target folder. ".." leaves wherever such a path really leads, so each must be a
    // real folder, not a link (of the archive or already on disk), for the lexical check to hold.
    std::vector<std::string> climbedFolders;
    QString refusal; // not empty: the entry must not be extracted, and this says why
};

// name: the entry's path as stored; symlinkTarget: the link text of a symbolic link;
// hardlinkTarget: the stored path of a hard link's original (empty when the entry is no hard link).
//
// A name is refused when it is absolute ("/x", "\x", "C:x"), has a ".." component or leaves nothing
// usable. "." and empty components are dropped. A symbolic link is refused when its text is empty
// or absolute, or when its text, resolved component by component from the link's own folder,
// climbs above the target folder at any point; "a/../b" stays inside and is allowed, with "a" named
// in climbedFolders.
// A hard link's original must itself be a safe name.
EntryPlan planEntry(std::string_view name, EntryKind kind, std::string_view symlinkTarget,
                    std::string_view hardlinkTarget, bool restoreStructure);

} // namespace tavimo::unziplib
