// The status record that the extraction layer hands to its caller's text object (fields listed in
// addunzip.h).
#pragma once

#include <QString>

#include <cstdint>

namespace tavimo::unziplib {

enum class RecordState { Extracting, EntryDone, EntrySkipped, Finished, Aborted, Failed };

struct StatusRecord {
    QString archivePath;
    int entryIndex = 0; // 1-based, 0 for none
    QString entryName;
    int entryCount = 0;
    int64_t entrySize = 0;
    int64_t entryDone = 0;
    RecordState state = RecordState::Extracting;
    QString reason;
    int64_t totalBytes = 0;
    int64_t doneBytes = 0;
};

// Percent of part in whole, as the record writes it: at most one decimal, no trailing ".0";
// "100" for an empty whole.
QString percentText(int64_t part, int64_t whole);

QString formatRecord(const StatusRecord& record);

} // namespace tavimo::unziplib
