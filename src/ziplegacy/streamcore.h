// The parts the three decoders share: a bit reader over one block of input that can be wound back
// to the start of the step it is in, the glue that lets steps span the blocks the caller hands in,
// and the output window that doubles as the history matches copy from.
#pragma once

#include "ziplegacy/decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace tavimo::ziplegacy::detail {

using ziplegacy::kUnknownSize;

// Reads bits least significant first, as all three methods pack them. Past the end of its block it
// reads zeros and counts them, so a step can run to its end without a bounds check per bit and
// find out afterwards whether it ran out of input (overrun()).
struct BitReader {
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    uint64_t buf = 0;     // bits above cnt are either zero or the stream's next bits
    unsigned cnt = 0;     // valid bits in buf
    unsigned phantom = 0; // zero bits added past the end, at the top of the valid bits

    // At least 56 valid bits afterwards.
    void refill()
    {
        if (end - p >= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            if constexpr (std::endian::native == std::endian::big)
                v = __builtin_bswap64(v);
            buf |= v << cnt;
            p += (63 - cnt) >> 3;
            cnt |= 56;
            return;
        }
        while (cnt < 56) {
            if (p < end)
                buf |= uint64_t(*p++) << cnt;
            else
                phantom += 8;
            cnt += 8;
        }
    }
    uint32_t peek(unsigned n) const { return uint32_t(buf & ((uint64_t(1) << n) - 1)); }
    void drop(unsigned n)
    {
        buf >>= n;
        cnt -= n;
    }
    // n <= 32 and at most cnt.
    uint32_t take(unsigned n)
    {
        const uint32_t v = peek(n);
        drop(n);
        return v;
    }
    uint32_t bits(unsigned n)
    {
        if (cnt < n)
            refill();
        return take(n);
    }
    void alignToByte() { drop((cnt - phantom) & 7); }
    // Whether the step read past the end of the input.
    bool overrun() const { return phantom > cnt; }
    // Gives back the whole bytes still held, so that only fewer than 8 bits stay in buf.
    void normalize()
    {
        const unsigned real = cnt - phantom;
        p -= real >> 3;
        cnt = real & 7;
        phantom = 0;
        buf &= (uint64_t(1) << cnt) - 1;
    }
    size_t bytesAvailable() const { return size_t(end - p); }
};

// Where a step stands: enough to wind the reader back to its start.
struct Checkpoint {
    const uint8_t* p;
    uint64_t buf;
    unsigned cnt;
    unsigned phantom;
};

// The result of running steps over one block of input.
enum class RunResult {
    NeedInput, // the next step needs more input than the block holds
    Done,
    Damaged,
    Stopped,
};

// Output buffer whose front holds the last `history` bytes already handed out, so that matches
// copy from one contiguous buffer. Data goes to the caller when the buffer is nearly full and when
// a block of input is used up.
class Window {
public:
    // expected: the data's declared size, which a small entry's buffer need not exceed.
    Window(size_t history, size_t maxRun, bool zeroHistory, uint64_t expected)
        : history_(history),
          chunk_(std::max<size_t>(size_t(std::clamp<uint64_t>(expected, 4096, 256 * 1024)), history)),
          // Room for one more run of maxRun bytes past the flush mark, and slack for the 8-byte
          // copies of short-distance matches.
          buf_(history + chunk_ + maxRun + 16), pos_(history), flushed_(history), limit_(history + chunk_),
          // Bytes before the start of the data read as zeros for methods whose encoders assume
          // that; otherwise a distance is checked against what was written.
          reach_(zeroHistory ? history : 0)
    {}

    uint8_t* at() { return buf_.data() + pos_; }
    void advance(size_t n)
    {
        pos_ += n;
        total_ += n;
    }
    void put(uint8_t byte)
    {
        buf_[pos_++] = byte;
        ++total_;
    }
    uint64_t total() const { return total_; }
    // Whether a match may reach distance bytes back.
    bool reaches(size_t distance) const { return distance <= total_ + reach_ && distance <= history_; }
    // Copies length bytes from distance back; reaches(distance) must hold and length <= maxRun.
    void copy(size_t distance, size_t length)
    {
        uint8_t* d = buf_.data() + pos_;
        const uint8_t* s = d - distance;
        if (distance >= 8) {
            // Each 8-byte block reads only bytes written before it.
            for (size_t i = 0; i < length; i += 8)
                std::memcpy(d + i, s + i, 8);
        } else {
            for (size_t i = 0; i < length; ++i)
                d[i] = s[i];
        }
        advance(length);
    }
    // Whether the buffer should be flushed before the next run.
    bool full() const { return pos_ >= limit_; }
    // Hands the pending data to output and makes room; false if output asked to stop.
    bool flush(const Output& output)
    {
        if (pos_ > flushed_ && !output(std::span<const uint8_t>(buf_.data() + flushed_, pos_ - flushed_)))
            return false;
        flushed_ = pos_;
        if (pos_ >= limit_) {
            std::memmove(buf_.data(), buf_.data() + pos_ - history_, history_);
            pos_ = flushed_ = history_;
        }
        return true;
    }

private:
    size_t history_;
    size_t chunk_;
    std::vector<uint8_t> buf_;
    size_t pos_;
    size_t flushed_;
    size_t limit_;
    size_t reach_;
    uint64_t total_ = 0;
};

// The Decoder contract on top of a step runner: input that the next step needs more of is kept
// (a step is at most a few hundred bytes) and joined to the next block.
class StreamDecoder : public Decoder {
public:
    StreamDecoder(size_t history, size_t maxRun, bool zeroHistory, uint64_t expected)
        : window_(history, maxRun, zeroHistory, expected)
    {}
    Status decode(std::span<const uint8_t> input, bool last, const Output& output) final;
    std::string error() const final { return error_; }

protected:
    // Runs steps over data with reader_ set to it; on NeedInput the reader is normalized at the
    // start of the step that ran out. last: no input follows data.
    virtual RunResult run(bool last, const Output& output) = 0;

    Checkpoint checkpoint() const { return {reader_.p, reader_.buf, reader_.cnt, reader_.phantom}; }
    void rewind(const Checkpoint& c)
    {
        reader_.p = c.p;
        reader_.buf = c.buf;
        reader_.cnt = c.cnt;
        reader_.phantom = c.phantom;
        reader_.normalize();
    }
    // The step that started at c found damage, or ran out of input: the latter is no damage
    // unless the input has ended.
    RunResult fail(const Checkpoint& c, bool last, const char* why)
    {
        if (reader_.overrun()) {
            if (!last) {
                rewind(c);
                return RunResult::NeedInput;
            }
            why = "the compressed data ends too early";
        }
        error_ = why;
        return RunResult::Damaged;
    }
    RunResult damaged(const char* why)
    {
        error_ = why;
        return RunResult::Damaged;
    }

    BitReader reader_;
    Window window_;

private:
    Status finish(RunResult result, const Output& output);
    // Runs data through run(); returns the number of bytes used (the reader keeps the bits of a
    // byte it started).
    RunResult runOver(std::span<const uint8_t> data, bool last, const Output& output, size_t* used);

    std::vector<uint8_t> pending_;
    Status final_ = Status::NeedInput;
    std::string error_;
};

} // namespace tavimo::ziplegacy::detail
