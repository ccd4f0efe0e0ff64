// The checks an entry must pass before anything of it is written, in both passes of a run: its
// name and kind (entryplan.h), its place among the other entries' places, and the links of the
// archive met so far, through which nothing is written and out of which no link climbs.
#pragma once

#include "unziplib/entryplan.h"
#include "unziplib/extraction.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct archive_entry;

namespace tavimo::unziplib {

class EntryVetter {
public:
    explicit EntryVetter(const ExtractionSettings& settings) : settings_(settings) {}

    // root: the target's canonical path ("/" in a check); foldsCase: its file system takes names
    // that differ only in letter case for one; nameMax: the longest name it takes, in bytes.
    void setTarget(const std::string& root, bool foldsCase, size_t nameMax);
    // Before the first entry of a pass; the header pass (survey) also checks each entry's place
    // against the places of all the entries before it.
    void startPass(bool survey);
    // After the header pass: the places are not needed past it.
    void endSurvey();

    // The entry, with its name as stored (none when it cannot be read); sets name to the name as
    // text. A refusal is a reason in the plan.
    EntryPlan vet(archive_entry* entry, const std::optional<std::string>& stored, QString* name);

private:
    QString nameRefusal(const std::string& relative) const;
    uint64_t placeKey(std::string_view path) const;
    QString placeClash(const std::string& relative, bool folder);
    QString linkRefusal(EntryPlan& plan, bool isLink);

    const ExtractionSettings& settings_;
    std::string root_;
    bool foldsCase_ = false;
    size_t nameMax_ = 255;
    bool surveying_ = false;
    std::unordered_set<std::string> links_;   // the links of the archive met so far
    std::unordered_set<std::string> climbed_; // the folders that those links climb out of
    struct Place {
        uint64_t exact; // the name's hash as written
        bool folder;
    };
    std::unordered_map<uint64_t, Place> places_; // by placeKey, in the header pass
};

} // namespace tavimo::unziplib
