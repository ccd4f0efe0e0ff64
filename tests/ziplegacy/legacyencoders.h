// Simple encoders for Shrink and Implode (shared with the decoders' benchmark), written from the format so that the tests can make
// entries of any size and variant, and ZIP files to carry them so that Info-ZIP unzip can judge
// them. No Debian package writes either method. The encoders are plain (greedy matching, fixed
// trees) but use every feature the decoders must read: code-size steps and partial clears in
// Shrink; all four Implode variants, long lengths, and distances reaching before the start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavimo::test {

std::vector<uint8_t> shrink(const std::vector<uint8_t>& data);

struct ImplodeOptions {
    bool bigWindow = false;   // 8K dictionary (flag bit 1), else 4K
    bool literalTree = false; // 3 trees (flag bit 2), else 2
    // Let matches reach before the start of the data, where the dictionary holds zeros.
    bool useZeroHistory = false;
    uint16_t flags() const { return uint16_t((bigWindow ? 2 : 0) | (literalTree ? 4 : 0)); }
};
std::vector<uint8_t> implode(const std::vector<uint8_t>& data, const ImplodeOptions& options);

struct ZipItem {
    std::string name;
    uint16_t method = 0;
    uint16_t flags = 0;
    std::vector<uint8_t> data;       // uncompressed
    std::vector<uint8_t> compressed; // as stored
};

// The CRC-32 that ZIP files record for data.
uint32_t crcOf(const std::vector<uint8_t>& data);

// A ZIP file holding the items, with sizes and checksums from their data.
std::vector<uint8_t> zipOf(const std::vector<ZipItem>& items);

} // namespace tavimo::test
