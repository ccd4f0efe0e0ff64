// Shrink (ZIP method 1) of PKZIP 1.x: LZW with codes of 9 to 13 bits. Code 256 is a control code
// followed by a sub-code: 1 makes codes one bit longer, 2 frees every string that is no other
// string's prefix (a partial clear) so that its code is given to new strings, lowest first.
// Strings are kept as a tree: each code's last byte and the code of the string before it.
#include "ziplegacy/methods.h"
#include "ziplegacy/streamcore.h"

#include <array>
#include <vector>

namespace tavimo::ziplegacy::detail {

namespace {

constexpr unsigned kCodes = 8192; // 13 bits
constexpr unsigned kControl = 256;
constexpr unsigned kFirstFree = 257;
constexpr int16_t kRoot = -1; // a single byte: the string has no prefix
constexpr int16_t kFree = -2; // the code stands for no string

class ShrinkDecoder final : public StreamDecoder {
public:
    explicit ShrinkDecoder(uint64_t size) : StreamDecoder(0, kCodes, false, size), size_(size)
    {
        for (unsigned i = 0; i < 256; ++i) {
            prefix_[i] = kRoot;
            last_[i] = uint8_t(i);
        }
        prefix_[kControl] = kRoot; // never a string: the control code is taken first
        std::fill(prefix_.begin() + kFirstFree, prefix_.end(), kFree);
        for (unsigned code = kFirstFree; code < kCodes; ++code)
            free_[code / 64] |= uint64_t(1) << (code % 64);
    }

private:
    RunResult run(bool last, const Output& output) override;
    // The lowest free code, or -1 when all are taken.
    int takeFree();
    void add(unsigned code, int prefix, uint8_t last);
    void partialClear();

    uint64_t size_;
    unsigned codeSize_ = 9;
    int previous_ = -1; // the code read before, -1 at the start
    uint8_t previousFirst_ = 0;
    std::array<int16_t, kCodes> prefix_;
    std::array<uint8_t, kCodes> last_{};
    std::array<uint8_t, kCodes> string_{};
    // A partial clear costs what it frees, not a pass over the table, however many follow each
    // other: free codes as bits, and the strings that may be no other's prefix in a list (with
    // how many strings each code is the prefix of), so that a clear finds them without a search.
    std::array<uint64_t, kCodes / 64> free_{};
    std::array<uint16_t, kCodes> children_{};
    std::vector<uint16_t> leaves_;
};

int ShrinkDecoder::takeFree()
{
    for (unsigned word = 0; word < free_.size(); ++word) {
        if (free_[word] != 0) {
            const unsigned code = word * 64 + unsigned(__builtin_ctzll(free_[word]));
            free_[word] &= free_[word] - 1;
            return int(code);
        }
    }
    return -1;
}

void ShrinkDecoder::add(unsigned code, int prefix, uint8_t last)
{
    prefix_[code] = int16_t(prefix);
    last_[code] = last;
    if (prefix >= int(kFirstFree))
        ++children_[unsigned(prefix)];
    leaves_.push_back(uint16_t(code));
}

void ShrinkDecoder::partialClear()
{
    // The strings that are no other's prefix now are freed; a prefix left without strings by this
    // is freed only by the next clear.
    std::vector<uint16_t> freed;
    for (const uint16_t code : leaves_) {
        if (prefix_[code] != kFree && children_[code] == 0) {
            freed.push_back(code);
            children_[code] = 1; // listed once however often the list names it
        }
    }
    leaves_.clear();
    for (const uint16_t code : freed) {
        const int prefix = prefix_[code];
        prefix_[code] = kFree;
        children_[code] = 0;
        free_[code / 64] |= uint64_t(1) << (code % 64);
        if (prefix >= int(kFirstFree) && --children_[unsigned(prefix)] == 0)
            leaves_.push_back(uint16_t(prefix));
    }
}

RunResult ShrinkDecoder::run(bool last, const Output& output)
{
    BitReader& r = reader_;
    for (;;) {
        if (window_.total() >= size_)
            return RunResult::Done;
        if (window_.full() && !window_.flush(output))
            return RunResult::Stopped;
        const Checkpoint c = checkpoint();
        r.refill();
        const unsigned code = r.take(codeSize_);
        if (r.overrun()) {
            // Without a declared size the data ends with the last whole code; the encoder pads
            // the final byte.
            if (last && size_ == kUnknownSize)
                return RunResult::Done;
            return fail(c, last, "");
        }
        if (code == kControl) {
            const unsigned sub = r.take(codeSize_);
            if (r.overrun())
                return fail(c, last, "");
            if (sub == 1) {
                if (codeSize_ == 13)
                    return fail(c, last, "the compressed data makes its codes longer than 13 bits");
                ++codeSize_;
            } else if (sub == 2) {
                partialClear();
            } else {
                return fail(c, last, "the compressed data has an unknown control code");
            }
            continue;
        }

        // A code not yet given is the string about to be added: the previous string and its own
        // first byte (the encoder used it as soon as it made it).
        int current = int(code);
        bool added = false;
        if (prefix_[code] == kFree) {
            if (previous_ < 0)
                return fail(c, last, "the compressed data starts with an undefined code");
            current = takeFree();
            if (current < 0)
                return fail(c, last, "the compressed data uses an undefined code");
            add(unsigned(current), previous_, previousFirst_);
            added = true;
        }

        // The string comes out last byte first.
        size_t length = 0;
        for (int at = current; at >= 0; at = prefix_[unsigned(at)]) {
            if (length == kCodes)
                return fail(c, last, "the compressed data's strings form a loop");
            string_[length++] = last_[unsigned(at)];
        }
        if (size_ != kUnknownSize && window_.total() + length > size_)
            return fail(c, last, "the data is longer than the entry's declared size");
        uint8_t* out = window_.at();
        for (size_t i = 0; i < length; ++i)
            out[i] = string_[length - 1 - i];
        window_.advance(length);
        const uint8_t first = string_[length - 1];

        if (!added && previous_ >= 0) {
            const int next = takeFree();
            if (next >= 0)
                add(unsigned(next), previous_, first);
        }
        previous_ = current;
        previousFirst_ = first;
    }
}

} // namespace

std::unique_ptr<Decoder> makeShrink(uint64_t uncompressedSize)
{
    return std::make_unique<ShrinkDecoder>(uncompressedSize);
}

} // namespace tavimo::ziplegacy::detail
