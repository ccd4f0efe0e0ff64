#include "ziplegacy/prefixcode.h"

namespace tavimo::ziplegacy::detail {

PrefixCode::Build PrefixCode::build(const uint8_t* lengths, unsigned n)
{
    count_.fill(0);
    for (unsigned i = 0; i < n; ++i)
        ++count_[lengths[i]];
    count_[0] = 0;

    // Room left for codes at each length: negative means more codes than patterns.
    int left = 1;
    for (unsigned len = 1; len <= kMaxLength; ++len) {
        left = left * 2 - count_[len];
        if (left < 0)
            return Build::OverSubscribed;
    }

    // Symbols in code order: by length, then by value.
    std::array<uint16_t, kMaxLength + 2> offset{};
    for (unsigned len = 1; len <= kMaxLength; ++len)
        offset[len + 1] = uint16_t(offset[len] + count_[len]);
    for (unsigned i = 0; i < n; ++i) {
        if (lengths[i] != 0)
            sorted_[offset[lengths[i]]++] = uint16_t(i);
    }

    // The table of short codes, indexed by the next kFastBits bits as they arrive (the code's
    // first bit lowest).
    fast_.fill(Entry{0, 0});
    uint32_t code = 0;
    unsigned index = 0;
    for (unsigned len = 1; len <= kFastBits; ++len) {
        for (unsigned k = 0; k < count_[len]; ++k, ++code) {
            uint32_t reversed = 0;
            for (unsigned b = 0; b < len; ++b)
                reversed |= ((code >> b) & 1u) << (len - 1 - b);
            for (uint32_t i = reversed; i < kFastSize; i += 1u << len)
                fast_[i] = Entry{sorted_[index + k], uint8_t(len)};
        }
        index += count_[len];
        code <<= 1;
    }

    if (left == 1 << kMaxLength)
        return Build::Empty;
    return left == 0 ? Build::Ok : Build::Incomplete;
}

int PrefixCode::decodeLong(BitReader& r, uint32_t look) const
{
    // Canonical decoding one bit at a time: at each length the codes form one run of values.
    int code = 0;
    int first = 0;
    int index = 0;
    for (unsigned len = 1; len <= kMaxLength; ++len) {
        code |= int((look >> (len - 1)) & 1u);
        const int count = count_[len];
        if (code - first < count) {
            r.drop(len);
            return sorted_[unsigned(index + code - first)];
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1;
}

} // namespace tavimo::ziplegacy::detail
