// Walking the local headers: see localheaders.h.
#include "unziplib/localheaders.h"

#include "unziplib/filesystem.h"
#include "unziplib/zipdirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tavimo::unziplib {

namespace {

constexpr size_t kBlock = 256 * 1024;
constexpr uint32_t kLocal = 0x04034b50, kDescriptor = 0x08074b50, kCentral = 0x02014b50;

class Reader {
public:
    explicit Reader(const std::string& path) : fd_(openForReading(path))
    {
        if (fd_ >= 0)
            length_ = uint64_t(std::max<int64_t>(fileLength(fd_), 0));
    }
    ~Reader()
    {
        if (fd_ >= 0)
            closeFile(fd_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    uint64_t length() const { return length_; }

    // All size bytes at offset, or false.
    bool readAt(uint64_t offset, void* out, size_t size) const
    {
        if (offset > length_ || size > length_ - offset)
            return false;
        auto* to = static_cast<uint8_t*>(out);
        while (size > 0) {
            const int64_t n = unziplib::readAt(fd_, to, size, int64_t(offset));
            if (n <= 0)
                return false;
            to += n;
            offset += uint64_t(n);
            size -= size_t(n);
        }
        return true;
    }

    uint32_t signatureAt(uint64_t offset) const
    {
        uint8_t b[4];
        return readAt(offset, b, 4) ? le32(b) : 0;
    }

private:
    int fd_ = -1;
    uint64_t length_ = 0;
};

// Where the entry whose data starts at dataStart ends, found by its data descriptor: one with its
// signature whose compressed size is the distance from dataStart, or one without, right before the
// next header. 0 when there is none before the file ends.
uint64_t endByDescriptor(const Reader& file, uint64_t dataStart, const std::atomic<bool>& abort)
{
    // A header, the directory or its end, or the end of the file.
    auto followed = [&](uint64_t at) {
        const uint32_t signature = file.signatureAt(at);
        return at == file.length() || signature == kLocal || signature == kCentral || signature == 0x06054b50 ||
               signature == 0x06064b50 || signature == 0x08064b50;
    };
    auto fits = [&](uint64_t at) -> uint64_t {
        uint8_t d[24];
        const uint32_t signature = file.signatureAt(at);
        if (signature == kDescriptor && file.readAt(at, d, 16)) {
            // With ZIP64 the sizes take 8 bytes each, and the low half of a small one reads as
            // the short form too: the form that something readable follows is the one.
            const bool zip64 = file.readAt(at, d, sizeof d) && le64(d + 8) == at - dataStart;
            if (zip64 && followed(at + 24))
                return at + 24;
            if (le32(d + 8) == uint32_t(at - dataStart))
                return at + 16;
            if (zip64)
                return at + 24;
        }
        if ((signature == kLocal || signature == kCentral) && at >= dataStart + 12) {
            if (file.readAt(at - 12, d, 12) && le32(d + 4) == at - 12 - dataStart)
                return at;
            if (at >= dataStart + 20 && file.readAt(at - 20, d, 20) && le64(d + 4) == at - 20 - dataStart)
                return at;
        }
        return 0;
    };
    std::vector<uint8_t> block(kBlock);
    for (uint64_t at = dataStart; at < file.length(); at += kBlock - 3) {
        if (abort.load())
            return 0;
        const size_t size = size_t(std::min<uint64_t>(kBlock, file.length() - at));
        if (!file.readAt(at, block.data(), size))
            return 0;
        for (size_t i = 0; i + 4 <= size;) {
            const void* hit = std::memchr(block.data() + i, 'P', size - 3 - i);
            if (!hit)
                break;
            i = size_t(static_cast<const uint8_t*>(hit) - block.data());
            if (block[i + 1] == 'K' && block[i + 2] < 9 && block[i + 3] < 9) {
                if (const uint64_t end = fits(at + i))
                    return end;
            }
            ++i;
        }
        if (size < kBlock)
            break;
    }
    return 0;
}

} // namespace

WalkEnd walkLocalHeaders(const std::string& path, const std::atomic<bool>& abort,
                         const std::function<bool(const LocalEntry&)>& visit)
{
    const Reader file(path);
    if (file.signatureAt(0) != kLocal)
        return WalkEnd::NotZip;
    std::vector<uint8_t> variable;
    for (uint64_t at = 0;;) {
        if (abort.load())
            return WalkEnd::Aborted;
        // After the last entry comes the directory, damaged or not, or nothing a reader could
        // take for an entry.
        uint8_t h[30];
        if (file.signatureAt(at) != kLocal)
            return WalkEnd::Complete;
        if (!file.readAt(at, h, sizeof h))
            return WalkEnd::Unknown;
        LocalEntry entry;
        entry.flags = le16(h + 6);
        entry.method = le16(h + 8);
        uint64_t compressed = le32(h + 18);
        const size_t nameLength = le16(h + 26), extraLength = le16(h + 28);
        variable.resize(nameLength + extraLength);
        if (!file.readAt(at + 30, variable.data(), variable.size()))
            return WalkEnd::Unknown;
        entry.name = {reinterpret_cast<const char*>(variable.data()), nameLength};
        for (size_t x = nameLength; x + 4 <= variable.size();) {
            const uint8_t* field = variable.data() + x;
            const size_t fieldSize = le16(field + 2);
            // The ZIP64 field holds the uncompressed size first, then the compressed one.
            if (le16(field) == 0x0001 && compressed == 0xFFFFFFFFu && fieldSize >= 16 &&
                x + 4 + fieldSize <= variable.size())
                compressed = le64(field + 12);
            x += 4 + fieldSize;
        }
        if (!visit(entry))
            return WalkEnd::Aborted;
        const uint64_t dataStart = at + 30 + nameLength + extraLength;
        if (entry.flags & 0x0008) {
            at = endByDescriptor(file, dataStart, abort);
            if (at == 0)
                return abort.load() ? WalkEnd::Aborted : WalkEnd::Unknown;
        } else {
            if (compressed > file.length() - std::min(file.length(), dataStart))
                return WalkEnd::Unknown;
            at = dataStart + compressed;
        }
    }
}

} // namespace tavimo::unziplib
