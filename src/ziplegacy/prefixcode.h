// A canonical prefix code given by code lengths, as Deflate64 sends its Huffman codes and as
// Implode's Shannon-Fano trees turn out to be once their bits are inverted. Short codes are found
// by one table look-up, longer ones by walking the code lengths.
#pragma once

#include "ziplegacy/streamcore.h"

#include <array>

namespace tavimo::ziplegacy::detail {

class PrefixCode {
public:
    static constexpr unsigned kMaxLength = 16;
    static constexpr unsigned kMaxSymbols = 320;

    enum class Build {
        Ok,
        OverSubscribed, // more codes than the lengths leave room for
        Incomplete,     // some bit patterns are no code
        Empty,          // no symbol has a code
    };

    // lengths[i] is symbol i's code length in bits, 0 for none; n <= kMaxSymbols, lengths <= 16.
    Build build(const uint8_t* lengths, unsigned n);

    // Reads one symbol; -1 for a bit pattern that is no code. The reader holds at least 16 bits.
    // invert: the stream sends every bit of the code inverted.
    int decode(BitReader& r, bool invert = false) const
    {
        uint32_t look = r.peek(kMaxLength);
        if (invert)
            look = ~look & 0xffff;
        const Entry e = fast_[look & (kFastSize - 1)];
        if (e.length != 0) {
            r.drop(e.length);
            return e.symbol;
        }
        return decodeLong(r, look);
    }

private:
    static constexpr unsigned kFastBits = 10;
    static constexpr unsigned kFastSize = 1u << kFastBits;
    struct Entry {
        uint16_t symbol;
        uint8_t length; // 0: longer than kFastBits, or no code
    };

    int decodeLong(BitReader& r, uint32_t look) const;

    std::array<Entry, kFastSize> fast_{};
    std::array<uint16_t, kMaxLength + 1> count_{};
    std::array<uint16_t, kMaxSymbols> sorted_{}; // symbols in code order
};

} // namespace tavimo::ziplegacy::detail
