// Writes real ZIP archives with libarchive's writer for the extraction-run tests.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace tavimo::test {

struct ZipEntry {
    QString name;    // "/"-separated; a name ending in "/" is a folder
    QByteArray data; // a file's content
    std::int64_t zeros = 0; // when above 0: the content is this many zero bytes instead
};

// Writes `entries`, deflated, to `path`; false on any failure.
bool writeZip(const QString& path, const std::vector<ZipEntry>& entries);

} // namespace tavimo::test
