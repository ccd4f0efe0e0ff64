// The central directory's records and raw entry reads; see zipdirectory.h.
#include "unziplib/zipdirectory.h"

#include "unziplib/filesystem.h"

#include <isa-l/crc.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace tavimo::unziplib {

namespace {

// A directory larger than this is not read for the record's sake: libarchive still reads the
// archive, only legacy methods and trailing bytes go without the record's help.
constexpr uint64_t kDirectoryLimit = 256u << 20;

struct File {
    int fd = -1;
    ~File()
    {
        if (fd >= 0)
            closeFile(fd);
    }
    bool readAt(uint64_t offset, void* buffer, size_t size) const
    {
        auto* out = static_cast<uint8_t*>(buffer);
        while (size > 0) {
            const int64_t n = unziplib::readAt(fd, out, size, int64_t(offset));
            if (n <= 0)
                return false;
            out += n;
            offset += uint64_t(n);
            size -= size_t(n);
        }
        return true;
    }
};

} // namespace

uint64_t nameHash(std::string_view stored)
{
    std::string name(stored);
    std::replace(name.begin(), name.end(), '\\', '/');
    return std::hash<std::string>{}(name);
}

namespace {

struct EndRecord {
    uint64_t count = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

// The end record's values, or those of the ZIP64 end record that a locator just before it points to.
std::optional<EndRecord> readEndRecord(const File& file, uint64_t length)
{
    if (length < 22)
        return std::nullopt;
    // The end record sits within the last 64 KiB + 22 bytes (its comment is at most 65535 bytes).
    const uint64_t tailSize = std::min<uint64_t>(length, 65535 + 22);
    std::vector<uint8_t> tail(tailSize);
    if (!file.readAt(length - tailSize, tail.data(), tail.size()))
        return std::nullopt;
    size_t end = std::string::npos;
    for (size_t i = tail.size() - 22 + 1; i-- > 0;) {
        if (le32(&tail[i]) == 0x06054b50) {
            end = i;
            break;
        }
    }
    if (end == std::string::npos)
        return std::nullopt;
    EndRecord record{le16(&tail[end + 10]), le32(&tail[end + 12]), le32(&tail[end + 16])};
    if (end >= 20 && le32(&tail[end - 20]) == 0x07064b50) {
        uint8_t zip64[56];
        if (file.readAt(le64(&tail[end - 20 + 8]), zip64, sizeof zip64) && le32(zip64) == 0x06064b50)
            record = {le64(zip64 + 32), le64(zip64 + 40), le64(zip64 + 48)};
    }
    return record;
}

} // namespace

std::optional<uint64_t> declaredEntryCount(const std::string& path)
{
    File file;
    file.fd = openForReading(path);
    const int64_t fileSize = file.fd < 0 ? -1 : fileLength(file.fd);
    if (fileSize < 0)
        return std::nullopt;
    const std::optional<EndRecord> end = readEndRecord(file, uint64_t(fileSize));
    if (!end)
        return std::nullopt;
    // Windows writes 65535 for any larger number; the directory's size then bounds the records,
    // each at least 46 bytes.
    return end->count == 0xFFFF ? std::max<uint64_t>(end->count, end->size / 46) : end->count;
}

std::optional<std::vector<DirectoryEntry>> readCentralDirectory(const std::string& path,
                                                                std::vector<std::string>* names)
{
    File file;
    file.fd = openForReading(path);
    const int64_t fileSize = file.fd < 0 ? -1 : fileLength(file.fd);
    if (fileSize < 22)
        return std::nullopt;
    const uint64_t length = uint64_t(fileSize);
    const std::optional<EndRecord> end = readEndRecord(file, length);
    if (!end)
        return std::nullopt;
    const uint64_t count = end->count, size = end->size, offset = end->offset;
    if (size > kDirectoryLimit || offset > length || size > length - offset)
        return std::nullopt;
    std::vector<uint8_t> directory(size);
    if (!file.readAt(offset, directory.data(), directory.size()))
        return std::nullopt;

    std::vector<DirectoryEntry> entries;
    // The count as a hint only, bounded by what the directory's size can hold.
    entries.reserve(size_t(std::min<uint64_t>(count, directory.size() / 46)));
    size_t at = 0;
    // The count is not trusted: Windows writes 65535 for any larger number of entries.
    while (at + 46 <= directory.size() && le32(&directory[at]) == 0x02014b50) {
        const uint8_t* r = &directory[at];
        DirectoryEntry e;
        e.flags = le16(r + 8);
        e.method = le16(r + 10);
        e.crc = le32(r + 16);
        e.compressedSize = le32(r + 20);
        e.size = le32(r + 24);
        const size_t nameLength = le16(r + 28), extraLength = le16(r + 30), commentLength = le16(r + 32);
        e.localHeaderOffset = le32(r + 42);
        if (at + 46 + nameLength + extraLength + commentLength > directory.size())
            return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(r + 46), nameLength);
        e.nameHash = nameHash(name);
        if (names)
            names->emplace_back(name);
        // ZIP64 values follow in their field in this order, each only when its 32-bit field is full.
        for (size_t x = 0; x + 4 <= extraLength;) {
            const uint8_t* field = r + 46 + nameLength + x;
            const size_t fieldSize = le16(field + 2);
            if (x + 4 + fieldSize > extraLength)
                break;
            if (le16(field) == 0x0001) {
                size_t v = 4;
                auto take = [&](uint64_t& value) {
                    if (value == 0xFFFFFFFFu && v + 8 <= 4 + fieldSize) {
                        value = le64(field + v);
                        v += 8;
                    }
                };
                take(e.size);
                take(e.compressedSize);
                take(e.localHeaderOffset);
            }
            x += 4 + fieldSize;
        }
        e.index = entries.size();
        entries.push_back(std::move(e));
        at += 46 + nameLength + extraLength + commentLength;
    }
    if (entries.empty() && count > 0)
        return std::nullopt;
    return entries;
}

std::vector<const DirectoryEntry*> inArchiveOrder(const std::vector<DirectoryEntry>& entries)
{
    std::vector<const DirectoryEntry*> order;
    order.reserve(entries.size());
    for (const DirectoryEntry& e : entries)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const DirectoryEntry* a, const DirectoryEntry* b) {
        return a->localHeaderOffset < b->localHeaderOffset;
    });
    return order;
}

RawReader::~RawReader()
{
    if (archive_)
        zip_discard(archive_);
}

std::unique_ptr<RawReader> RawReader::open(const std::string& path, std::string* why)
{
    int error = 0;
    ::zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        *why = zip_error_strerror(&e);
        zip_error_fini(&e);
        return nullptr;
    }
    std::unique_ptr<RawReader> reader(new RawReader);
    reader->archive_ = archive;
    return reader;
}

RawReader::End RawReader::read(uint64_t index, size_t blockSize,
                               const std::function<bool(std::span<const uint8_t>)>& take, std::string* why)
{
    zip_file_t* file = zip_fopen_index(archive_, index, ZIP_FL_COMPRESSED);
    if (!file) {
        *why = zip_strerror(archive_);
        return End::Failed;
    }
    std::vector<uint8_t> block(blockSize);
    End end = End::Complete;
    while (true) {
        const zip_int64_t n = zip_fread(file, block.data(), block.size());
        if (n < 0) {
            *why = zip_file_strerror(file);
            end = End::Failed;
            break;
        }
        if (n == 0)
            break;
        if (!take({block.data(), size_t(n)})) {
            end = End::Stopped;
            break;
        }
    }
    zip_fclose(file);
    return end;
}

uint32_t crc32(uint32_t crc, std::span<const uint8_t> data)
{
    // ISA-L's takes the checksum several times as fast as zlib's, with the same values; it takes
    // at most 4 GiB at a time.
    while (!data.empty()) {
        const size_t n = std::min<size_t>(data.size(), 1u << 30);
        crc = crc32_gzip_refl(crc, data.data(), uint64_t(n));
        data = data.subspan(n);
    }
    return crc;
}

} // namespace tavimo::unziplib
