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

struct ZipMember {
    std::string name;
    QByteArray data; // the member's content (a link's target for a link)
    bool deflate = false;
    uint32_t unixMode = 0100644;          // 0040755 for a folder, 0120777 for a link
    std::optional<uint32_t> crc;          // what the headers claim; the real CRC by default
    std::optional<uint64_t> declaredSize; // what the headers claim; the real size by default
    uint16_t flags = 0;                   // general-purpose bits: 1 encrypted, 0x800 UTF-8 name
    std::optional<uint16_t> method;       // the method the headers name; data is written as is
    QByteArray trailing;                  // bytes after the compressed data, counted in its size
    // Flag 8: the local header leaves CRC and sizes 0 for a data descriptor after the data, which
    // is written (with its signature; with 8-byte sizes as ZIP64) or, to show an entry whose end
    // cannot be found, left out.
    enum class Descriptor { None, Written, Zip64, Missing } descriptor = Descriptor::None;

    static ZipMember file(std::string name, QByteArray data, bool deflate = false);
    static ZipMember folder(std::string name);
    static ZipMember link(std::string name, QByteArray target);
};

QByteArray buildZip(const std::vector<ZipMember>& members);

// The raw Deflate data a ZIP member holds for data.
QByteArray rawDeflate(const QByteArray& data);

// Byte patches of a built archive.
uint32_t le32(const QByteArray& b, qsizetype at);
void put32At(QByteArray& b, qsizetype at, uint32_t v);
qsizetype endRecord(const QByteArray& b);
qsizetype directory(const QByteArray& b);
// Its central directory made garbage, the end record left whole.
void damageDirectory(QByteArray& b);

// Writes bytes to a file; false on failure.
bool writeBytes(const QString& path, const QByteArray& bytes);

// A ZIP written by libarchive's writer holding one small text file "small.txt" and then
// "big.bin": bigSize zero bytes, deflated.
bool writeZipWithLargeEntry(const QString& path, int64_t bigSize);

} // namespace tavimo::test
