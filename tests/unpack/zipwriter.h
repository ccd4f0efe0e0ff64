// Writes real ZIP archives with libarchive's writer for the extraction-run tests.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace tavimo::test {

struct ZipEntry {
    QString name;           // "/"-separated; a name ending in "/" is a folder
    QByteArray data;        // a file's content
    std::int64_t zeros = 0; // when above 0: the content is this many zero bytes instead
};

// How an archive is laid out beyond its entries.
struct ZipShape {
    // Sizes and checksums follow each entry's data (as a writer to a pipe leaves them), so that a
    // reader without the directory must inflate an entry to find the next one.
    bool sizesAfterData = false;
    // Without its end records the directory cannot be found: readers go by the local headers.
    bool directory = true;
};

// Writes `entries`, deflated, to `path`; false on any failure.
bool writeZip(const QString& path, const std::vector<ZipEntry>& entries, ZipShape shape = {});

} // namespace tavimo::test
