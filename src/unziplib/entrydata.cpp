// Reading an entry's data in a run: see entrydata.h.
#include "unziplib/entrydata.h"

#include "unziplib/fastinflate.h"
#include "unziplib/reasons.h"
#include "unziplib/runsupport.h"

#include <archive.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavimo::unziplib {

namespace {

// Deflated entries from this size on are inflated by ISA-L (fastinflate.h).
constexpr size_t kFastInflateSize = 256 * 1024;

} // namespace

void DataReader::setArchive(const std::string& path)
{
    archivePath_ = path;
    raw_.reset();
}

// The current entry's data, block by block to take, cut at the declared size; data is read
// even when none is declared: more than declared must not pass unnoticed. take returns false
// when nobody takes data any more (Aborted is returned then, the writer knows why it stopped).
DataEnd DataReader::read(archive* reader, const EntryRecord* d, Source* source, bool writerChecksCrc, int64_t declared,
                         const Take& take, QString* why)
{
    source_ = source;
    writerChecksCrc_ = writerChecksCrc;
    if (d && !libarchiveDecodes(d->method))
        return readLegacy(*d, declared, take, why);
    if (d && d->method == 8 && (d->flags & 1) == 0 && writerChecksCrc_ && declared >= int64_t(kFastInflateSize) &&
        settings_.fastInflate)
        return readDeflated(*d, declared, take, why);
    return readByLibarchive(reader, d, declared, take, why);
}

// libarchive decodes the entry; the run checks the sizes, and the checksum where libarchive leaves
// it (writerChecksCrc_ aside).
DataEnd DataReader::readByLibarchive(archive* reader, const EntryRecord* d, int64_t declared, const Take& take,
                                     QString* why)
{
    int64_t sent = 0;
    uint32_t crc = 0;
    while (true) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(reader, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            break;
        if (abort_.load())
            return DataEnd::Aborted;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            *why = dataDamage(reader);
            return DataEnd::Corrupt;
        }
        bool tooLong = false;
        if (declared >= 0 && offset + int64_t(size) > declared) {
            size = offset < declared ? size_t(declared - offset) : 0;
            tooLong = true;
        }
        if (size > 0) {
            if (!take(static_cast<const char*>(block), size, offset))
                return DataEnd::Aborted;
            if (d && !writerChecksCrc_)
                crc = crc32(crc, {static_cast<const uint8_t*>(block), size});
            sent = std::max<int64_t>(sent, offset + int64_t(size));
        }
        if (tooLong)
            return DataEnd::TooLong;
        // The reader warns on the last block when the checksum or the sizes do not match.
        if (r == ARCHIVE_WARN) {
            // Bytes after the compressed data, within the size the directory gives it, do no
            // harm when the data itself is whole: its size and checksum are as declared.
            const bool onlyTrailing =
                d && std::strstr(orEmpty(archive_error_string(reader)), "compressed data is wrong size") &&
                sent == declared && uint64_t(sent) == d->size && (writerChecksCrc_ || crc == d->crc);
            if (onlyTrailing)
                return DataEnd::Complete;
            if (declared >= 0 && sent < declared) {
                // The data ended at its last block, short of its declared size.
                *why = QStringLiteral("its data ends after %1 of %2 bytes").arg(sent).arg(declared);
                return DataEnd::Corrupt;
            }
            *why = dataDamage(reader);
            return DataEnd::Corrupt;
        }
        if (abort_.load())
            return DataEnd::Aborted;
    }
    if (declared >= 0 && sent < declared) {
        *why = QStringLiteral("its data ends after %1 of %2 bytes").arg(sent).arg(declared);
        return DataEnd::Corrupt;
    }
    return DataEnd::Complete;
}

// An entry in a method libarchive does not decode: its raw bytes through libzip into a
// decoder of our own, with the same cuts and checks as any other entry.
DataEnd DataReader::readLegacy(const EntryRecord& d, int64_t declared, const Take& take, QString* why)
{
    std::unique_ptr<ziplegacy::Decoder> decoder = settings_.makeLegacyDecoder(d.method, d.flags, d.size);
    if (!decoder) {
        *why = unsupportedMethod(d.method);
        return DataEnd::Corrupt;
    }
    if (!raw_) {
        std::string error;
        raw_ = RawReader::open(archivePath_, &error);
        if (!raw_) {
            *why = QStringLiteral("its data cannot be found: %1").arg(QString::fromStdString(error));
            return DataEnd::Corrupt;
        }
    }
    const RawFeed feed = [&](const RawTake& input, std::string* error) {
        return raw_->read(d.index, kDataBlockSize, input, error);
    };
    return decodeRaw(*decoder, feed, d, declared, take, why, true);
}

// A large deflated entry: its compressed bytes straight from the archive file into ISA-L,
// while libarchive skips the entry. Only where the writer checks the checksum.
DataEnd DataReader::readDeflated(const EntryRecord& d, int64_t declared, const Take& take, QString* why)
{
    const std::unique_ptr<ziplegacy::Decoder> decoder = makeFastInflate();
    const RawFeed feed = [&](const RawTake& input, std::string* error) { return readCompressed(d, input, error); };
    return decodeRaw(*decoder, feed, d, declared, take, why, false);
}

// The entry's compressed bytes, found through its local header, in blocks to input.
RawReader::End DataReader::readCompressed(const EntryRecord& d, const RawTake& input, std::string* error)
{
    auto le16 = [](const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); };
    uint8_t header[30];
    if (readAt(source_->fd, header, sizeof header, int64_t(d.localHeaderOffset)) != int64_t(sizeof header) ||
        std::memcmp(header, "PK\x03\x04", 4) != 0) {
        *error = "its local header cannot be read";
        return RawReader::End::Failed;
    }
    const uint64_t length = uint64_t(source_->length);
    const uint64_t start = d.localHeaderOffset + 30 + le16(header + 26) + le16(header + 28);
    if (start > length || d.compressedSize > length - start) {
        *error = "it reaches past the end of the archive";
        return RawReader::End::Failed;
    }
    std::vector<uint8_t> block(kDataBlockSize);
    for (uint64_t at = 0; at < d.compressedSize;) {
        const size_t want = size_t(std::min<uint64_t>(block.size(), d.compressedSize - at));
        const int64_t n = readAt(source_->fd, block.data(), want, int64_t(start + at));
        if (n <= 0) {
            *error = n < 0 ? systemError(errno).toStdString() : std::string("the archive ends early");
            return RawReader::End::Failed;
        }
        at += uint64_t(n);
        source_->bytesRead += n;
        if (source_->onRead)
            source_->onRead(source_->bytesRead);
        if (!input({block.data(), size_t(n)}))
            return RawReader::End::Stopped;
    }
    return RawReader::End::Complete;
}

// Raw bytes from feed through decoder to take, cut at the declared size. A legacy entry's
// checksum is checked here; the fast inflater's is left to the writer.
DataEnd DataReader::decodeRaw(ziplegacy::Decoder& decoder, const RawFeed& feed, const EntryRecord& d, int64_t declared,
                              const Take& take, QString* why, bool legacy)
{
    int64_t sent = 0;
    uint32_t crc = 0;
    bool tooLong = false;
    bool stopped = false;
    const ziplegacy::Output output = [&](std::span<const uint8_t> block) {
        if (abort_.load())
            return false;
        size_t size = block.size();
        if (declared >= 0 && sent + int64_t(size) > declared) {
            size = size_t(declared - sent);
            tooLong = true;
        }
        if (size > 0) {
            if (!take(reinterpret_cast<const char*>(block.data()), size, sent)) {
                stopped = true;
                return false;
            }
            if (legacy)
                crc = crc32(crc, block.first(size));
            sent += int64_t(size);
        }
        return !tooLong;
    };
    ziplegacy::Status status = ziplegacy::Status::NeedInput;
    std::string error;
    const RawReader::End end = feed(
        [&](std::span<const uint8_t> input) {
            status = decoder.decode(input, false, output);
            return status == ziplegacy::Status::NeedInput && !abort_.load();
        },
        &error);
    if (end == RawReader::End::Complete && status == ziplegacy::Status::NeedInput)
        status = decoder.decode({}, true, output);
    if (abort_.load() || stopped)
        return DataEnd::Aborted;
    if (tooLong)
        return DataEnd::TooLong;
    if (end == RawReader::End::Failed) {
        *why = QStringLiteral("its data cannot be read: %1").arg(QString::fromStdString(error));
        return DataEnd::Corrupt;
    }
    if (status == ziplegacy::Status::Damaged) {
        if (legacy)
            *why = QStringLiteral("its %1 data cannot be decoded: %2")
                       .arg(QString::fromStdString(ziplegacy::methodName(d.method)),
                            QString::fromStdString(decoder.error()));
        else
            *why = QString::fromStdString(decoder.error());
        return DataEnd::Corrupt;
    }
    if (declared >= 0 && sent < declared) {
        *why = QStringLiteral("its data ends after %1 of %2 bytes").arg(sent).arg(declared);
        return DataEnd::Corrupt;
    }
    if (legacy && crc != d.crc) {
        *why = checksumMismatch();
        return DataEnd::Corrupt;
    }
    return DataEnd::Complete;
}

} // namespace tavimo::unziplib
