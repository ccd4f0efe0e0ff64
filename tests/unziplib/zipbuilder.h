// Writes ZIP files byte by byte for the extraction tests, so that a test can state exactly what a
// damaged or hostile archive declares: names, sizes, checksums, link entries.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::test {

struct ZipMember
{
    std::string name;
    QByteArray data;  // the member's content (a link's target for a link)
    bool deflate = false;
    uint32_t unixMode = 0100644;             // 0040755 for a folder, 0120777 for a link
    std::optional<uint32_t> crc;             // what the headers claim; the real CRC by default
    std::optional<uint64_t> declaredSize;    // what the headers claim; the real size by default
    uint16_t flags = 0;                      // general-purpose bits: 1 encrypted, 0x800 UTF-8 name
    std::optional<uint16_t> method;          // the method the headers name; data is written as is
    QByteArray trailing;                     // bytes after the compressed data, counted in its size

    static ZipMember file(std::string name, QByteArray data, bool deflate = false);
    static ZipMember folder(std::string name);
    static ZipMember link(std::string name, QByteArray target);
};

QByteArray buildZip(const std::vector<ZipMember>& members);

// Writes bytes to a file; false on failure.
bool writeBytes(const QString& path, const QByteArray& bytes);

// A ZIP written by libarchive's writer holding one small text file "small.txt" and then
// "big.bin": bigSize zero bytes, deflated.
bool writeZipWithLargeEntry(const QString& path, int64_t bigSize);

}  // namespace tavimo::test
