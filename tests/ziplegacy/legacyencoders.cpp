/*
 * Turns plain bytes into Shrink or Implode data and wraps the result in a ZIP file. Both encoders
 * write through one bit packer: shrink mirrors the decoder's string table while it sends codes,
 * and implode writes its fixed trees first and then literals and matches found through hash
 * chains. zipOf takes data that is already compressed and adds headers, sizes and checksums.
 * Nothing is kept between calls, so equal input gives equal output.
 */
#include "legacyencoders.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace tavimo::test {

namespace {

// Packs bits into bytes from the lowest bit up. For example, bits(5, 3) and then bits(1, 1) give
// the byte 0x0D: bits 0 and 2 from the 5, bit 3 from the 1.
class BitWriter {
public:
    // n bits of value, least significant first.
    void bits(uint32_t value, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            // count_ is the next free bit of the last byte. Zero means that byte is full or there
            // is none yet, so a new one is needed before back() is used.
            if (count_ == 0)
                out_.push_back(0);
            out_.back() |= uint8_t(((value >> i) & 1u) << count_);
            count_ = (count_ + 1) & 7;
        }
    }
    // A prefix code, first bit first, every bit inverted (as Implode sends them).
    void invertedCode(uint32_t code, unsigned length)
    {
        // Walks from the top bit of the code to bit 0; the test before the decrement ends the
        // unsigned loop without wrapping. Code 01 of length 2 is sent as 1, then 0.
        for (unsigned i = length; i-- > 0;)
            bits(((code >> i) & 1u) ^ 1u, 1);
    }
    void byte(uint8_t b) { bits(b, 8); }
    // Moves the buffer out, so it must be the last call on a writer. Unused bits of the final byte
    // stay zero.
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
    unsigned count_ = 0;
};

// ---- Shrink -------------------------------------------------------------------------------------

// The decoder's table, kept in step by the encoder: it adds what the decoder adds, when it does.
class ShrinkTable {
public:
    ShrinkTable()
    {
        // prefix_ holds the parent code for a string, kRoot for an entry that is never freed and
        // kFree for an unused one. Code 256 is marked as a root because it introduces control
        // codes and must not be given to a string.
        prefix_.fill(kFree);
        for (int i = 0; i < 256; ++i)
            prefix_[size_t(i)] = kRoot;
        prefix_[256] = kRoot;
    }
    int child(int code, uint8_t byte) const
    {
        const auto it = children_.find(key(code, byte));
        return it == children_.end() ? -1 : it->second;
    }
    // Adds (code, byte) at the lowest free code; false when the table is full.
    bool add(int code, uint8_t byte)
    {
        // No code below searchFrom_ is free, since codes are freed only by partialClear, which
        // also resets the mark. The search can therefore go on from where it stopped.
        while (searchFrom_ < 8192 && prefix_[searchFrom_] != kFree)
            ++searchFrom_;
        if (searchFrom_ == 8192)
            return false;
        prefix_[searchFrom_] = int16_t(code);
        last_[searchFrom_] = byte;
        // A pair can be added twice, as the decoder does too. For "aaaa", codes 257 and 258 both
        // become (97, 'a'), and child then finds the newer one.
        children_[key(code, byte)] = int(searchFrom_);
        ++searchFrom_;
        return true;
    }
    bool hasFree() const
    {
        return std::find(prefix_.begin() + std::ptrdiff_t(searchFrom_), prefix_.end(), kFree) != prefix_.end();
    }
    void partialClear()
    {
        // Marks all prefixes before anything is freed, so a chain loses only its last link. If 258
        // extends 257, this clear frees 258 and keeps 257, even though 257 has no child
        // afterwards.
        std::array<bool, 8192> isPrefix{};
        for (size_t c = 257; c < 8192; ++c) {
            if (prefix_[c] >= 0)
                isPrefix[size_t(prefix_[c])] = true;
        }
        for (size_t c = 257; c < 8192; ++c) {
            if (!isPrefix[c] && prefix_[c] != kFree) {
                // The key is built from prefix_, so the erase has to come before the entry is
                // overwritten.
                children_.erase(key(prefix_[c], last_[c]));
                prefix_[c] = kFree;
            }
        }
        // Freed codes can lie anywhere from 257 up, so the next add must search from the bottom
        // again.
        searchFrom_ = 257;
    }

private:
    static constexpr int16_t kRoot = -1;
    static constexpr int16_t kFree = -2;
    // Codes stay below 8192, so shifting by eight leaves room for the byte and no two pairs share
    // a key.
    static uint32_t key(int code, uint8_t byte) { return uint32_t(code) << 8 | byte; }

    std::array<int16_t, 8192> prefix_;
    std::array<uint8_t, 8192> last_{};
    size_t searchFrom_ = 257;
    std::unordered_map<uint32_t, int> children_;
};

} // namespace

std::vector<uint8_t> shrink(const std::vector<uint8_t>& data)
{
    BitWriter out;
    ShrinkTable table;
    unsigned codeSize = 9;
    // No code has been sent yet, so the first one adds no string.
    int previous = -1;
    bool full = false;
    const auto sendCode = [&](unsigned code) {
        // Code 256 followed by 1 widens the codes by one bit, and both are sent at the old width.
        // Sending 600 at 9 bits writes 256 and 1 in 9 bits, then 600 in 10. The width never
        // shrinks, and 13 bits hold the largest code, 8191.
        while (code >= (1u << codeSize)) {
            out.bits(256, codeSize);
            out.bits(1, codeSize);
            ++codeSize;
        }
        out.bits(code, codeSize);
    };
    for (size_t at = 0; at < data.size();) {
        // The table is cleared as soon as it is full, before the decoder would have to add to
        // it (Info-ZIP calls that damage). The string the decoder has yet to add goes into the
        // first freed code.
        if (full) {
            // Code 256 followed by 2 announces the clear. previous is kept across it, so the
            // pending string is still added after the next code.
            out.bits(256, codeSize);
            out.bits(2, codeSize);
            table.partialClear();
            full = false;
        }
        int code = data[at];
        size_t length = 1;
        // Extends the string while the table knows it. This must finish before the add below,
        // because the decoder learns that string only from the code being chosen here.
        while (at + length < data.size()) {
            const int next = table.child(code, data[at + length]);
            if (next < 0)
                break;
            code = next;
            ++length;
        }
        sendCode(unsigned(code));
        // The new string is the previous one plus the first byte of the current one, which is all
        // the decoder knows once it has read this code.
        if (previous >= 0)
            table.add(previous, data[at]);
        full = !table.hasFree();
        previous = code;
        at += length;
    }
    return out.take();
}

// ---- Implode ------------------------------------------------------------------------------------

namespace {

// A complete set of code lengths for n values that is not flat: starting from all values at
// base bits, a few values are made one bit shorter and twice as many one bit longer.
std::vector<uint8_t> variedLengths(unsigned n, unsigned base, unsigned shorter)
{
    // Needs 3 * shorter <= n, or the two ends would overlap. With n = 64, base = 6 and shorter = 5
    // there are 5 values of 5 bits, 49 of 6 and 10 of 7. In units of the longest code that is 20 +
    // 98 + 10 = 128 = 2^7, so the code is complete.
    std::vector<uint8_t> lengths(n, uint8_t(base));
    for (unsigned i = 0; i < shorter; ++i) {
        lengths[i] = uint8_t(base - 1);
        lengths[n - 1 - 2 * i] = uint8_t(base + 1);
        lengths[n - 2 - 2 * i] = uint8_t(base + 1);
    }
    return lengths;
}

struct Tree {
    std::vector<uint8_t> lengths;
    std::vector<uint32_t> codes; // canonical, first bit most significant

    // codes is sized from the member lengths, not from l, which has been moved from by then. This
    // relies on lengths being declared first.
    explicit Tree(std::vector<uint8_t> l) : lengths(std::move(l)), codes(lengths.size())
    {
        uint32_t code = 0;
        // Codes count up by length and, within a length, by value; the shift carries the count to
        // the next length. With the 64 lengths above, values 0 to 4 get 5-bit codes 0 to 4, and
        // value 5 gets the 6-bit code 10.
        for (unsigned len = 1; len <= 16; ++len) {
            for (size_t v = 0; v < lengths.size(); ++v) {
                if (lengths[v] == len)
                    codes[v] = code++;
            }
            code <<= 1;
        }
    }
    void describe(BitWriter& out) const
    {
        // Each byte describes a run: its length less one in the high four bits, the code length
        // less one in the low four. Runs stop at 16 to fit. The 64 lengths above give 0x44, three
        // times 0xF5, 0x05 and 0x96, and the count byte before them is 5, one less than their
        // number.
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < lengths.size();) {
            size_t run = 1;
            while (i + run < lengths.size() && run < 16 && lengths[i + run] == lengths[i])
                ++run;
            bytes.push_back(uint8_t((run - 1) << 4 | (lengths[i] - 1)));
            i += run;
        }
        out.byte(uint8_t(bytes.size() - 1));
        for (uint8_t b : bytes)
            out.byte(b);
    }
    void send(BitWriter& out, unsigned value) const { out.invertedCode(codes[value], lengths[value]); }
};

} // namespace

std::vector<uint8_t> implode(const std::vector<uint8_t>& data, const ImplodeOptions& options)
{
    // The distance tree has 64 values, so the low bits sent plainly make up the rest of the
    // window: 64 * 64 = 4096 or 64 * 128 = 8192.
    const unsigned lowBits = options.bigWindow ? 7 : 6;
    const size_t window = options.bigWindow ? 8192 : 4096;
    const size_t minimum = options.literalTree ? 3 : 2;
    // The longest match is the minimum plus the top length value, 63, plus a full extra byte.
    const size_t maximum = minimum + 63 + 255;

    const Tree literals(variedLengths(256, 8, 20));
    const Tree lengths(variedLengths(64, 6, 5));
    const Tree distances(variedLengths(64, 6, 9));
    BitWriter out;
    // The decoder reads the trees in this order, before the first literal or match.
    if (options.literalTree)
        literals.describe(out);
    lengths.describe(out);
    distances.describe(out);

    // Greedy matching over hash chains of the next two bytes.
    std::vector<int64_t> head(65536, -1);
    // head holds the latest position of each byte pair and chain the one before it; -1 ends a
    // list.
    std::vector<int64_t> chain(data.size(), -1);
    const auto hashAt = [&](size_t i) { return size_t(data[i]) << 8 | data[i + 1]; };
    const auto insert = [&](size_t i) {
        // The last byte starts no pair, and hashAt would read past the end.
        if (i + 1 < data.size()) {
            chain[i] = head[hashAt(i)];
            head[hashAt(i)] = int64_t(i);
        }
    };
    for (size_t at = 0; at < data.size();) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        const size_t limit = std::min(maximum, data.size() - at);
        if (at + 1 < data.size()) {
            int depth = 0;
            // The chain runs from near to far, so the first candidate outside the window ends the
            // search. The depth limit bounds the time spent on long runs. The current position is
            // not inserted yet, so the distance is at least 1.
            for (int64_t c = head[hashAt(at)]; c >= 0 && at - size_t(c) <= window && depth < 32;
                 c = chain[size_t(c)], ++depth) {
                size_t n = 0;
                // The source may run into the bytes being matched. A copy made byte by byte
                // repeats them, so a run can be matched at distance 1.
                while (n < limit && data[size_t(c) + n] == data[at + n])
                    ++n;
                if (n > bestLength) {
                    bestLength = n;
                    bestDistance = at - size_t(c);
                }
            }
        }
        if (options.useZeroHistory && at < window) {
            // The bytes before the start are zeros: a run of zeros can copy from there.
            // Copied from wholly before the start, so at most to the window's reach.
            size_t n = 0;
            while (n < std::min(limit, window - at) && data[at + n] == 0)
                ++n;
            // Ordinary matches win ties. On 5000 leading zeros with a 4K window and two trees,
            // position 0 copies 320 bytes from distance 320; at position 320 the chain already
            // offers 320 bytes at distance 1.
            if (n > bestLength && n >= minimum) {
                bestLength = n;
                bestDistance = at + n;
            }
        }
        if (bestLength >= minimum) {
            // Distances are sent less one. Distance 320 in a 4K window gives 319: low bits 63,
            // then tree value 4.
            const uint32_t d = uint32_t(bestDistance - 1);
            out.bits(0, 1);
            out.bits(d & ((1u << lowBits) - 1), lowBits);
            distances.send(out, d >> lowBits);
            const size_t l = bestLength - minimum;
            // Value 63 means that an extra byte follows, even if that byte is 0. With a minimum of
            // 2, length 65 is sent as 63 and 0, and length 320 as 63 and 255.
            if (l >= 63) {
                lengths.send(out, 63);
                out.bits(uint32_t(l - 63), 8);
            } else {
                lengths.send(out, unsigned(l));
            }
            // Enters each position the match covers, so that later matches can start inside it.
            for (size_t i = 0; i < bestLength; ++i)
                insert(at + i);
            at += bestLength;
        } else {
            out.bits(1, 1);
            if (options.literalTree)
                literals.send(out, data[at]);
            else
                out.bits(data[at], 8);
            insert(at);
            ++at;
        }
    }
    return out.take();
}

// ---- ZIP ----------------------------------------------------------------------------------------

uint32_t crcOf(const std::vector<uint8_t>& data)
{
    uLong crc = crc32(0, nullptr, 0);
    for (size_t at = 0; at < data.size();) {
        // zlib takes the length as uInt, which may be narrower than size_t, so long data is fed in
        // pieces of at most 1 GiB.
        const uInt n = uInt(std::min<size_t>(data.size() - at, 1u << 30));
        crc = crc32(crc, data.data() + at, n);
        at += n;
    }
    return uint32_t(crc);
}

// Local headers and data go straight into zip while the directory grows beside it, to be appended
// after the last item. Sizes and offsets are written in 32 bits and counts in 16, so the archive
// must stay within those limits.
std::vector<uint8_t> zipOf(const std::vector<ZipItem>& items)
{
    std::vector<uint8_t> zip;
    std::vector<uint8_t> directory;
    const auto put = [](std::vector<uint8_t>& to, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.push_back(uint8_t(value >> (8 * i)));
    };
    for (const ZipItem& item : items) {
        // Taken before the local header is written, because the directory entry has to point at
        // that header.
        const uint32_t offset = uint32_t(zip.size());
        const uint32_t crc = crcOf(item.data);
        // Local and directory headers share this stretch of fields in the same order, so the two
        // cannot disagree.
        const auto common = [&](std::vector<uint8_t>& to) {
            put(to, 10, 2); // version needed: 1.0
            put(to, item.flags, 2);
            put(to, item.method, 2);
            put(to, 0x6000, 2); // 12:00
            put(to, 0x2c21, 2); // 2002-01-01
            put(to, crc, 4);
            put(to, uint32_t(item.compressed.size()), 4);
            put(to, uint32_t(item.data.size()), 4);
            put(to, uint32_t(item.name.size()), 2);
            put(to, 0, 2); // extra field
        };
        put(zip, 0x04034b50, 4);
        common(zip);
        zip.insert(zip.end(), item.name.begin(), item.name.end());
        zip.insert(zip.end(), item.compressed.begin(), item.compressed.end());

        put(directory, 0x02014b50, 4);
        put(directory, 10, 2); // made by: MS-DOS, 1.0
        common(directory);
        put(directory, 0, 2); // comment
        put(directory, 0, 2); // disk
        put(directory, 0, 2); // internal attributes
        put(directory, 0, 4); // external attributes
        put(directory, offset, 4);
        directory.insert(directory.end(), item.name.begin(), item.name.end());
    }
    // Must be read before the directory is appended, as it is the directory's starting offset.
    const uint32_t directoryOffset = uint32_t(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    put(zip, 0x06054b50, 4);
    put(zip, 0, 2);
    put(zip, 0, 2);
    put(zip, uint32_t(items.size()), 2);
    put(zip, uint32_t(items.size()), 2);
    put(zip, uint32_t(directory.size()), 4);
    put(zip, directoryOffset, 4);
    put(zip, 0, 2);
    return zip;
}

} // namespace tavimo::test
