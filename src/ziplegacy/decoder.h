// Decoders for the ZIP compression methods of PKZIP 1.x and of Windows' compressed folders that
// libarchive cannot read: Shrink (1), Implode (6) and Deflate64 (9). They are pure functions over
// byte streams: the extraction layer hands them an entry's raw compressed bytes block by block and
// receives the entry's data block by block, so memory stays bounded whatever the entry's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace tavimo::ziplegacy {

enum class Status {
    NeedInput, // every byte given was used; more input is expected
    Done,      // the entry's data is complete (its declared size produced, or its stream ended)
    Damaged,   // the compressed data cannot be decoded; error() says why
    Stopped,   // the output callback asked to stop
};

// Receives decoded data in order. Returns false to stop decoding (an abort).
using Output = std::function<bool(std::span<const uint8_t>)>;

class Decoder {
public:
    virtual ~Decoder() = default;
    // Decodes as much of input as it can, calling output for every decoded block. last is true when
    // no input follows this block. Once Done, Damaged or Stopped is returned, later calls return
    // the same.
    virtual Status decode(std::span<const uint8_t> input, bool last, const Output& output) = 0;
    // Why the data is damaged, readable by a user; empty otherwise.
    virtual std::string error() const = 0;
};

// An uncompressed size that is not known.
inline constexpr uint64_t kUnknownSize = ~uint64_t(0);

// Whether makeDecoder has a decoder for the ZIP method number.
bool supported(uint16_t method);

// A readable name of any ZIP method number ("Shrink", "Implode", "Deflate64", "Reduce", "BZIP2",
// ...), or "number N" for one without a name.
std::string methodName(uint16_t method);

// A decoder for one entry. flags is the entry's general-purpose bit flag (Implode reads its window
// size from bit 1 and its number of trees from bit 2); uncompressedSize is the entry's declared
// size, where decoding ends. nullptr when the method is not supported. Shrink and Deflate64 data
// that decodes to more than that size is damaged, and so is data that ends short of it; Implode
// data has no end mark and stops at that size. kUnknownSize lets Shrink and Deflate64 run to the
// end of their data (Implode cannot end without a size).
std::unique_ptr<Decoder> makeDecoder(uint16_t method, uint16_t flags, uint64_t uncompressedSize);

} // namespace tavimo::ziplegacy
