// Deflate64 (ZIP method 9): Deflate with a 64 KiB window, length code 285 carrying 16 extra bits
// on a base of 3, and distance codes 30 and 31 (14 extra bits each) reaching the far half of the
// window. Everything else is as in Deflate: stored, fixed and dynamic blocks.
#include "ziplegacy/methods.h"
#include "ziplegacy/prefixcode.h"

namespace tavimo::ziplegacy::detail {

namespace {

constexpr size_t kWindow = 64 * 1024;
constexpr size_t kDeflate64MaxMatch = 3 + 65535;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr uint32_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

// The order in which a dynamic block sends the lengths of its code-length code.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

class Deflate64Decoder final : public StreamDecoder {
public:
    explicit Deflate64Decoder(uint64_t size) : StreamDecoder(kWindow, kDeflate64MaxMatch, false, size), size_(size) {}

private:
    enum class State { BlockHeader, Stored, Codes, End };

    RunResult run(bool last, const Output& output) override;
    RunResult blockHeader(bool last);
    RunResult dynamicHeader(const Checkpoint& c, bool last);
    RunResult stored(bool last);
    RunResult codes(bool last, const Output& output);
    RunResult end();

    uint64_t size_;
    State state_ = State::BlockHeader;
    bool finalBlock_ = false;
    uint32_t storedLeft_ = 0;
    PrefixCode literals_;
    PrefixCode distances_;
};

RunResult Deflate64Decoder::run(bool last, const Output& output)
{
    for (;;) {
        if (window_.full() && !window_.flush(output))
            return RunResult::Stopped;
        RunResult r;
        switch (state_) {
        case State::BlockHeader: r = blockHeader(last); break;
        case State::Stored: r = stored(last); break;
        case State::Codes: r = codes(last, output); break;
        case State::End: return end();
        }
        if (r != RunResult::Done)
            return r;
    }
}

RunResult Deflate64Decoder::end()
{
    if (size_ != kUnknownSize && window_.total() != size_)
        return damaged("the compressed data ends before the entry's declared size");
    return RunResult::Done;
}

// Steps return Done when they completed and the next state is set.
RunResult Deflate64Decoder::blockHeader(bool last)
{
    const Checkpoint c = checkpoint();
    reader_.refill();
    finalBlock_ = reader_.take(1) != 0;
    const uint32_t type = reader_.take(2);
    switch (type) {
    case 0: {
        reader_.alignToByte();
        reader_.refill();
        const uint32_t length = reader_.take(16);
        const uint32_t check = reader_.take(16);
        if (reader_.overrun())
            return fail(c, last, "");
        if ((length ^ check) != 0xffff)
            return fail(c, last, "a stored block's length is damaged");
        // Judged before any of it is copied, so that where the input is cut makes no difference.
        if (size_ != kUnknownSize && window_.total() + length > size_)
            return damaged("the data is longer than the entry's declared size");
        // The stored bytes are copied straight from the input, so the reader gives back what it
        // has read ahead.
        reader_.normalize();
        storedLeft_ = length;
        state_ = State::Stored;
        return RunResult::Done;
    }
    case 1: {
        uint8_t lengths[288 + 32];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        std::fill(lengths + 288, lengths + 320, 5);
        literals_.build(lengths, 288);
        distances_.build(lengths + 288, 32);
        if (reader_.overrun())
            return fail(c, last, "");
        state_ = State::Codes;
        return RunResult::Done;
    }
    case 2: return dynamicHeader(c, last);
    default: return fail(c, last, "a block has an unknown type");
    }
}

RunResult Deflate64Decoder::dynamicHeader(const Checkpoint& c, bool last)
{
    reader_.refill();
    const unsigned literalCount = reader_.take(5) + 257;
    const unsigned distanceCount = reader_.take(5) + 1;
    const unsigned codeLengthCount = reader_.take(4) + 4;
    if (literalCount > 288)
        return fail(c, last, "a block has too many literal codes");

    uint8_t codeLengthLengths[19] = {};
    for (unsigned i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[kCodeLengthOrder[i]] = uint8_t(reader_.bits(3));
    PrefixCode codeLengths;
    if (codeLengths.build(codeLengthLengths, 19) != PrefixCode::Build::Ok)
        return fail(c, last, "a block's code lengths are damaged");

    uint8_t lengths[288 + 32] = {};
    const unsigned total = literalCount + distanceCount;
    for (unsigned i = 0; i < total;) {
        reader_.refill();
        const int symbol = codeLengths.decode(reader_);
        if (symbol < 0)
            return fail(c, last, "a block's code lengths are damaged");
        if (symbol < 16) {
            lengths[i++] = uint8_t(symbol);
            continue;
        }
        unsigned repeat;
        uint8_t value = 0;
        if (symbol == 16) {
            if (i == 0)
                return fail(c, last, "a block repeats a code length before the first");
            value = lengths[i - 1];
            repeat = 3 + reader_.take(2);
        } else if (symbol == 17) {
            repeat = 3 + reader_.take(3);
        } else {
            repeat = 11 + reader_.take(7);
        }
        if (i + repeat > total)
            return fail(c, last, "a block has more code lengths than codes");
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
    }
    if (lengths[256] == 0)
        return fail(c, last, "a block has no end code");

    // A code may be incomplete only when it has a single code of one bit, as Deflate encoders
    // write for a block with a single literal or distance; and a block may have no distance codes.
    const auto acceptable = [](PrefixCode::Build b, const uint8_t* l, unsigned n, bool emptyOk) {
        if (b == PrefixCode::Build::Ok)
            return true;
        if (b == PrefixCode::Build::Empty)
            return emptyOk;
        if (b != PrefixCode::Build::Incomplete)
            return false;
        unsigned used = 0;
        for (unsigned i = 0; i < n; ++i)
            used += l[i] != 0;
        return used == 1;
    };
    if (!acceptable(literals_.build(lengths, literalCount), lengths, literalCount, false))
        return fail(c, last, "a block's literal code is damaged");
    if (!acceptable(distances_.build(lengths + literalCount, distanceCount), lengths + literalCount, distanceCount,
                    true))
        return fail(c, last, "a block's distance code is damaged");
    if (reader_.overrun())
        return fail(c, last, "");
    state_ = State::Codes;
    return RunResult::Done;
}

RunResult Deflate64Decoder::stored(bool last)
{
    while (storedLeft_ != 0) {
        if (window_.full())
            return RunResult::Done; // run() flushes and comes back
        size_t n = std::min<size_t>(storedLeft_, reader_.bytesAvailable());
        n = std::min<size_t>(n, kDeflate64MaxMatch);
        if (n == 0)
            return last ? damaged("the compressed data ends too early") : RunResult::NeedInput;
        std::memcpy(window_.at(), reader_.p, n);
        window_.advance(n);
        reader_.p += n;
        storedLeft_ -= uint32_t(n);
    }
    state_ = finalBlock_ ? State::End : State::BlockHeader;
    return RunResult::Done;
}

RunResult Deflate64Decoder::codes(bool last, const Output& output)
{
    BitReader& r = reader_;
    for (;;) {
        if (window_.full() && !window_.flush(output))
            return RunResult::Stopped;
        const Checkpoint c = checkpoint();
        r.refill();
        const int symbol = literals_.decode(r);
        if (symbol < 256) {
            if (symbol < 0)
                return fail(c, last, "the compressed data has an invalid code");
            if (r.overrun())
                return fail(c, last, "");
            if (window_.total() >= size_)
                return fail(c, last, "the data is longer than the entry's declared size");
            window_.put(uint8_t(symbol));
            continue;
        }
        if (symbol == 256) {
            if (r.overrun())
                return fail(c, last, "");
            state_ = finalBlock_ ? State::End : State::BlockHeader;
            return RunResult::Done;
        }
        if (symbol > 285)
            return fail(c, last, "the compressed data has an invalid length code");
        const unsigned lengthCode = unsigned(symbol - 257);
        const size_t length = kLengthBase[lengthCode] + r.take(kLengthExtra[lengthCode]);
        r.refill();
        const int distanceCode = distances_.decode(r);
        if (distanceCode < 0)
            return fail(c, last, "the compressed data has an invalid distance code");
        const size_t distance = kDistanceBase[distanceCode] + r.take(kDistanceExtra[distanceCode]);
        if (r.overrun())
            return fail(c, last, "");
        if (!window_.reaches(distance))
            return fail(c, last, "the compressed data refers back before its start");
        if (size_ != kUnknownSize && window_.total() + length > size_)
            return fail(c, last, "the data is longer than the entry's declared size");
        window_.copy(distance, length);
    }
}

} // namespace

std::unique_ptr<Decoder> makeDeflate64(uint64_t uncompressedSize)
{
    return std::make_unique<Deflate64Decoder>(uncompressedSize);
}

} // namespace tavimo::ziplegacy::detail
