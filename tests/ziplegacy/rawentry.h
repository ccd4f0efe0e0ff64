// Reading an archive's entries as their raw compressed bytes (through libzip, as the extraction
// layer does) and running them through a decoder block by block.
#pragma once

#include "ziplegacy/decoder.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavimo::test {

struct RawEntry {
    std::string name;
    uint16_t method = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    std::vector<uint8_t> compressed;
};

// Every entry of the archive; empty (and a failed expectation) if libzip cannot open it.
// The folder of archives made by the old compressors.
inline const QString kData = QStringLiteral(TAVIMO_TEST_DATA_ROOT "/zip-legacy/");

std::vector<RawEntry> readRawEntries(const QString& path);

struct Decoded {
    ziplegacy::Status status = ziplegacy::Status::NeedInput;
    std::vector<uint8_t> data;
    std::string error;
    int calls = 0; // decode calls made
};

// Splits input into the sizes of the blocks handed to the decoder, one call at a time: returns the
// size of the next block given how much is left.
using Chunker = std::function<size_t(size_t left)>;

// Decodes input with a new decoder, in the blocks chunker makes (all at once without one); stops at
// the first status other than NeedInput, and says "last" with the final block.
Decoded decodeRaw(uint16_t method, uint16_t flags, uint64_t size, const std::vector<uint8_t>& input,
                  const Chunker& chunker = {}, const ziplegacy::Output& extraOutput = {});

// Writes data to a new file at path.
bool writeAll(const QString& path, const std::vector<uint8_t>& data);

// n bytes that no compressor can shrink, the same for the same seed.
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed);

// The standard output of a program run without a shell; empty on failure.
std::vector<uint8_t> programOutput(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

} // namespace tavimo::test
