// What libarchive does not tell about an archive's entries: their compression method, flags and
// checksum as the central directory states them, and the raw compressed bytes of an entry, read
// through libzip, for the methods that libarchive cannot decode (see ziplegacy/decoder.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace tavimo::unziplib {

// The archive's little-endian fields, read from their first byte.
inline uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le32(const uint8_t* p)
{
    return uint32_t(le16(p)) | (uint32_t(le16(p + 2)) << 16);
}
inline uint64_t le64(const uint8_t* p)
{
    return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
}

struct DirectoryEntry {
    uint64_t nameHash = 0; // of the name as stored, "\\" read as "/" (nameHash())
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint64_t localHeaderOffset = 0;
    uint64_t index = 0; // the entry's place in the directory, as libzip counts it
};

// The central directory's records, in their order; nothing when the directory cannot be found or
// read to its declared end. Only the records are read: whether they agree with the local headers
// is libarchive's to judge.
// Archives of many entries are read with little memory per entry: the names themselves only
// where names is given (the stored names, in the records' order).
std::optional<std::vector<DirectoryEntry>> readCentralDirectory(const std::string& path,
                                                                std::vector<std::string>* names = nullptr);

// How many entries the archive's end record declares (the ZIP64 one where there is one); where it
// writes 65535, the most its directory's size can hold, if more. Nothing without an end record.
std::optional<uint64_t> declaredEntryCount(const std::string& path);

// What names are compared by.
uint64_t nameHash(std::string_view stored);

// The directory's records in the order of their local headers: the order in which libarchive's
// seeking reader returns the entries.
std::vector<const DirectoryEntry*> inArchiveOrder(const std::vector<DirectoryEntry>& entries);

// An open archive for raw reads of single entries.
class RawReader {
public:
    ~RawReader();
    // Nothing when libzip cannot open the archive; why then says so.
    static std::unique_ptr<RawReader> open(const std::string& path, std::string* why);

    enum class End { Complete, Failed, Stopped };
    // Reads the entry's compressed bytes in blocks of at most blockSize and hands each to take,
    // which returns false to stop. Failed sets why.
    End read(uint64_t index, size_t blockSize, const std::function<bool(std::span<const uint8_t>)>& take,
             std::string* why);

private:
    ::zip* archive_ = nullptr;
};

// The ZIP checksum (CRC-32) of data, continued from crc.
uint32_t crc32(uint32_t crc, std::span<const uint8_t> data);

} // namespace tavimo::unziplib
