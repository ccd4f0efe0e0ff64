// Implode (ZIP method 6) of PKZIP 1.x: a sliding dictionary of 4 or 8 KiB (flag bit 1) whose
// matches and, with three trees (flag bit 2), literals are coded by Shannon-Fano trees sent at the
// start of the data. The data has no end mark: it ends at the entry's declared size.
//
// A tree is sent as the bit length of every value, run-length coded in bytes. Codes are given to
// the values from the longest length up, in the same pattern as canonical Huffman codes but with
// every bit inverted, and are sent first bit first; so they are read as canonical codes over
// inverted bits.
#include "ziplegacy/methods.h"
#include "ziplegacy/prefixcode.h"

namespace tavimo::ziplegacy::detail {

namespace {

// Longest match: the 6-bit length code 63, 8 more bits, and the minimum length 3.
constexpr size_t kImplodeMaxMatch = 63 + 255 + 3;

class ImplodeDecoder final : public StreamDecoder {
public:
    ImplodeDecoder(uint16_t flags, uint64_t size)
        : StreamDecoder((flags & 2) ? 8192 : 4096, kImplodeMaxMatch, true, size), size_(size),
          lowDistanceBits_((flags & 2) ? 7 : 6), literalTree_((flags & 4) != 0), minimumMatch_((flags & 4) ? 3 : 2)
    {}

private:
    RunResult run(bool last, const Output& output) override;
    // Reads the bit lengths of count values into lengths; false if the description is damaged.
    bool readTree(uint8_t* lengths, unsigned count);
    RunResult trees(bool last);

    uint64_t size_;
    unsigned lowDistanceBits_;
    bool literalTree_;
    unsigned minimumMatch_;
    bool haveTrees_ = false;
    PrefixCode literals_;
    PrefixCode lengths_;
    PrefixCode distances_;
};

bool ImplodeDecoder::readTree(uint8_t* lengths, unsigned count)
{
    // A byte count, then per byte: the bit length less one (low nibble) given to the next
    // (high nibble + 1) values.
    const unsigned bytes = reader_.bits(8) + 1;
    unsigned filled = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        const uint32_t b = reader_.bits(8);
        const unsigned length = (b & 15) + 1;
        const unsigned values = (b >> 4) + 1;
        if (filled + values > count)
            return false;
        std::fill(lengths + filled, lengths + filled + values, uint8_t(length));
        filled += values;
    }
    return filled == count;
}

RunResult ImplodeDecoder::trees(bool last)
{
    const Checkpoint c = checkpoint();
    uint8_t lengths[256];
    if (literalTree_) {
        if (!readTree(lengths, 256) || literals_.build(lengths, 256) != PrefixCode::Build::Ok)
            return fail(c, last, "the literal tree is damaged");
    }
    if (!readTree(lengths, 64) || lengths_.build(lengths, 64) != PrefixCode::Build::Ok)
        return fail(c, last, "the length tree is damaged");
    if (!readTree(lengths, 64) || distances_.build(lengths, 64) != PrefixCode::Build::Ok)
        return fail(c, last, "the distance tree is damaged");
    if (reader_.overrun())
        return fail(c, last, "");
    haveTrees_ = true;
    return RunResult::Done;
}

RunResult ImplodeDecoder::run(bool last, const Output& output)
{
    if (window_.total() >= size_)
        return RunResult::Done;
    if (!haveTrees_) {
        const RunResult r = trees(last);
        if (r != RunResult::Done)
            return r;
    }
    BitReader& r = reader_;
    for (;;) {
        if (window_.full() && !window_.flush(output))
            return RunResult::Stopped;
        const Checkpoint c = checkpoint();
        // One step reads at most 1 + 7 + 16 + 16 + 8 bits, less than one refill.
        r.refill();
        if (r.take(1)) {
            const int literal = literalTree_ ? literals_.decode(r, true) : int(r.take(8));
            if (literal < 0)
                return fail(c, last, "the compressed data has an invalid literal code");
            if (r.overrun())
                return fail(c, last, "");
            window_.put(uint8_t(literal));
        } else {
            const uint32_t low = r.take(lowDistanceBits_);
            const int high = distances_.decode(r, true);
            if (high < 0)
                return fail(c, last, "the compressed data has an invalid distance code");
            const size_t distance = ((size_t(high) << lowDistanceBits_) | low) + 1;
            int code = lengths_.decode(r, true);
            if (code < 0)
                return fail(c, last, "the compressed data has an invalid length code");
            size_t length = size_t(code) + minimumMatch_;
            if (code == 63)
                length += r.take(8);
            if (r.overrun())
                return fail(c, last, "");
            // The last match may reach past the declared size; the data ends there.
            length = size_t(std::min<uint64_t>(length, size_ - window_.total()));
            // Distances reach at most the window; before the start the dictionary holds zeros.
            window_.copy(distance, length);
        }
        if (window_.total() >= size_)
            return RunResult::Done;
    }
}

} // namespace

std::unique_ptr<Decoder> makeImplode(uint16_t flags, uint64_t uncompressedSize)
{
    return std::make_unique<ImplodeDecoder>(flags, uncompressedSize);
}

} // namespace tavimo::ziplegacy::detail
