// Reading one entry's data in a run, by whichever way suits it: libarchive's own decoding, ISA-L
// for large deflated entries (straight from the archive file), or a decoder of our own for the
// methods libarchive lacks (the raw bytes through libzip). Each way cuts the data at its declared
// size and says how it ended.
#pragma once

#include "unziplib/archivesource.h"
#include "unziplib/entrywriter.h"
#include "unziplib/extraction.h"
#include "unziplib/zipdirectory.h"
#include "ziplegacy/decoder.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct archive;

namespace tavimo::unziplib {

// What the run keeps of an entry's record in the directory, for every entry; small, as archives
// can have hundreds of thousands.
struct EntryRecord {
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    bool known = false; // the entry was matched with a record
    uint64_t size = 0;
    uint64_t index = 0; // in the directory, as libzip counts
    uint64_t compressedSize = 0;
    uint64_t localHeaderOffset = 0;
};

class DataReader {
public:
    DataReader(const ExtractionSettings& settings, const std::atomic<bool>& abortRequested)
        : settings_(settings), abort_(abortRequested)
    {}

    // The archive as the run resolved it, for raw reads.
    void setArchive(const std::string& path);

    // take returns false when nobody takes data any more.
    using Take = std::function<bool(const char* bytes, size_t size, int64_t offset)>;
    // The current entry's data, block by block to take, cut at the declared size; data is read
    // even when none is declared: more than declared must not pass unnoticed. d: the entry's
    // record in the directory, if any; source: the archive as libarchive reads it; with
    // writerChecksCrc the checksum is left to the writing thread. Aborted when take refused (the
    // writer knows why it stopped) or an abort was asked for.
    DataEnd read(archive* reader, const EntryRecord* d, Source* source, bool writerChecksCrc, int64_t declared,
                 const Take& take, QString* why);

private:
    using RawTake = std::function<bool(std::span<const uint8_t>)>;
    using RawFeed = std::function<RawReader::End(const RawTake&, std::string*)>;

    DataEnd readByLibarchive(archive* reader, const EntryRecord* d, int64_t declared, const Take& take, QString* why);
    DataEnd readLegacy(const EntryRecord& d, int64_t declared, const Take& take, QString* why);
    DataEnd readDeflated(const EntryRecord& d, int64_t declared, const Take& take, QString* why);
    RawReader::End readCompressed(const EntryRecord& d, const RawTake& input, std::string* error);
    DataEnd decodeRaw(ziplegacy::Decoder& decoder, const RawFeed& feed, const EntryRecord& d, int64_t declared,
                      const Take& take, QString* why, bool legacy);

    const ExtractionSettings& settings_;
    const std::atomic<bool>& abort_;
    std::string archivePath_;
    std::unique_ptr<RawReader> raw_;
    Source* source_ = nullptr;
    bool writerChecksCrc_ = false;
};

} // namespace tavimo::unziplib
