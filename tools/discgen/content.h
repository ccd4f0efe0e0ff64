// What the sample disc offers: the packages with their files, the info texts, the catalogue and
// the two small programs. The generator turns these into files; keeping them apart from the
// writing keeps the disc's content readable in one place.
#pragma once

#include "artwork.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace tavimo::discgen {

struct PackageFile {
    QString path;    // inside the archive, "/" between folders; a folder ends in "/"
    QByteArray data; // empty for a folder
    int permissions = 0644;
};

// A file made of pseudo-random bytes, too large to hold in memory and not worth compressing.
struct BulkFile {
    QString path;
    std::int64_t size;
    std::uint64_t seed;
};

struct Package {
    QString key;         // short upper-case name: STARTER, EXTRAS, ...
    QString title;       // as the menu lists it
    QString packageFile; // catalogue field 1, relative to the disc's root, "\" between folders
    QString infoFile;    // catalogue field 2
    QString pictureFile; // catalogue field 3
    Illustration illustration;
    QByteArray info; // the info file's bytes
    // For a ZIP package: its entries. For a program: the one file, written where packageFile says.
    std::vector<PackageFile> files;
    std::vector<BulkFile> bulk;
    bool program = false;
};

// `music` is the module the disc plays (may be empty: the extras then carry no copy of it);
// `bulkMegabytes` the size of the large package's data.
std::vector<Package> samplePackages(const QByteArray& music, int bulkMegabytes);

// MENUDATA.INI for these packages, one entry a line.
QByteArray catalogue(const std::vector<Package>& packages);

// The script at the disc's root that a desktop offers to run when the disc is mounted.
QByteArray autorunScript();

// Fills `length` bytes with the stream for `seed`, continuing where the last call stopped.
class BulkStream {
public:
    explicit BulkStream(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    void fill(char* buffer, std::size_t length);

private:
    std::uint64_t m_state;
};

} // namespace tavimo::discgen
