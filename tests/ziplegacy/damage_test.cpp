// Hand-made streams for the rules the reference archives may not reach (Deflate64's long lengths
// and far distances, Shrink's control codes), and damaged, cut, mis-sized and cancelled input:
// the decoders must say Damaged or Stopped, never crash, hang or write past the declared size.
#include "casename.h"
#include "legacyencoders.h"
#include "rawentry.h"

#include "ziplegacy/decoder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using tavimo::ziplegacy::Status;
namespace zl = tavimo::ziplegacy;

namespace tavimo::test {
namespace {

using test::PrintTo;


class Bits {
public:
    // Plain values, least significant bit first.
    Bits& put(uint32_t value, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            if (count_ % 8 == 0)
                bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> i) & 1u) << (count_ % 8));
            ++count_;
        }
        return *this;
    }
    // A Huffman code, first bit first.
    Bits& code(uint32_t value, unsigned n)
    {
        for (unsigned i = n; i-- > 0;)
            put((value >> i) & 1u, 1);
        return *this;
    }
    Bits& align()
    {
        count_ = (count_ + 7) / 8 * 8;
        return *this;
    }
    Bits& raw(const std::vector<uint8_t>& data)
    {
        align();
        bytes.insert(bytes.end(), data.begin(), data.end());
        count_ += unsigned(data.size() * 8);
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    unsigned count_ = 0;
};

// Deflate's fixed code for a literal/length symbol.
Bits& fixedSymbol(Bits& b, unsigned symbol)
{
    if (symbol < 144)
        return b.code(0x30 + symbol, 8);
    if (symbol < 256)
        return b.code(0x190 + symbol - 144, 9);
    if (symbol < 280)
        return b.code(symbol - 256, 7);
    return b.code(0xc0 + symbol - 280, 8);
}

std::vector<uint8_t> text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// ---- hand-made streams --------------------------------------------------------------------------

struct Crafted {
    const char* name;
    uint16_t method;
    std::vector<uint8_t> stream;
    bool valid;
    std::vector<uint8_t> expected; // for a valid stream; its size is the declared size
    uint64_t declared = 0;         // for a damaged stream
};

std::vector<Crafted> craftedCases()
{
    std::vector<Crafted> cases;
    {
        // Length code 285 carries 16 extra bits on a base of 3: 1000 bytes from one back.
        Bits b;
        b.put(1, 1).put(1, 2);
        fixedSymbol(b, 'a');
        fixedSymbol(b, 285).put(997, 16);
        b.code(0, 5);
        fixedSymbol(b, 256);
        cases.push_back({"deflate64-long-length", 9, b.bytes, true, std::vector<uint8_t>(1001, 'a')});
    }
    {
        // Distance codes 30 and 31 (14 extra bits) reach into the far half of the window, up to
        // its full 64 KiB, after two stored blocks.
        const auto first = randomBytes(60000, 5);
        const auto second = randomBytes(10000, 6);
        Bits b;
        b.put(0, 1).put(0, 2).align().put(60000, 16).put(0xffff ^ 60000, 16).raw(first);
        b.put(0, 1).put(0, 2).align().put(10000, 16).put(0xffff ^ 10000, 16).raw(second);
        b.put(1, 1).put(1, 2);
        fixedSymbol(b, 285).put(97, 16); // 100 bytes
        b.code(31, 5).put(1000, 14);     // from 49153 + 1000 back
        fixedSymbol(b, 284).put(31, 5);  // 258 bytes
        b.code(30, 5).put(16383, 14);    // from 32769 + 16383 back
        fixedSymbol(b, 285).put(47, 16); // 50 bytes
        b.code(31, 5).put(16383, 14);    // from 65536 back
        fixedSymbol(b, 256);
        std::vector<uint8_t> expected = first;
        expected.insert(expected.end(), second.begin(), second.end());
        for (const auto& [length, distance] : {std::pair<size_t, size_t>{100, 50153}, {258, 49152}, {50, 65536}}) {
            for (size_t i = 0, from = expected.size() - distance; i < length; ++i)
                expected.push_back(expected[from + i]);
        }
        cases.push_back({"deflate64-far-distances", 9, b.bytes, true, expected});
    }
    {
        Bits b;
        b.put(1, 1).put(1, 2);
        fixedSymbol(b, 'a');
        fixedSymbol(b, 286);
        cases.push_back({"deflate64-length-code-286", 9, b.bytes, false, {}, 10});
    }
    {
        Bits b;
        b.put(1, 1).put(1, 2);
        fixedSymbol(b, 'a');
        fixedSymbol(b, 257).code(1, 5); // 3 bytes from 2 back, 1 written
        fixedSymbol(b, 256);
        cases.push_back({"deflate64-distance-before-start", 9, b.bytes, false, {}, 4});
    }
    {
        Bits b;
        b.put(1, 1).put(3, 2);
        cases.push_back({"deflate64-block-type-3", 9, b.bytes, false, {}, 10});
    }
    {
        Bits b;
        b.put(1, 1).put(0, 2).align().put(3, 16).put(3, 16).raw(text("abc"));
        cases.push_back({"deflate64-stored-length-check", 9, b.bytes, false, {}, 3});
    }
    {
        // The first block is not the last and no block follows.
        Bits b;
        b.put(0, 1).put(1, 2);
        fixedSymbol(b, 'a');
        fixedSymbol(b, 256);
        cases.push_back({"deflate64-no-final-block", 9, b.bytes, false, {}, 1});
    }

    // Shrink: 9-bit codes, then longer after 256,1.
    const auto shrinkCodes = [](std::initializer_list<std::pair<uint32_t, unsigned>> codes) {
        Bits b;
        for (const auto& [code, size] : codes)
            b.put(code, size);
        return b.bytes;
    };
    // A code not yet given stands for the previous string and its own first byte.
    cases.push_back({"shrink-code-before-given", 1, shrinkCodes({{'a', 9}, {257, 9}}), true, text("aaa")});
    cases.push_back({"shrink-longer-codes", 1, shrinkCodes({{'a', 9}, {256, 9}, {1, 9}, {'b', 10}, {257, 10}}), true,
                     text("abab")});
    // After a partial clear "ab" (257, a leaf) is free again; the next string added takes it.
    cases.push_back({"shrink-partial-clear", 1, shrinkCodes({{'a', 9}, {'b', 9}, {256, 9}, {2, 9}, {'c', 9}, {257, 9}}),
                     true, text("abcbc")});
    // A partial clear frees only what is no prefix when it comes: "ab"+"b" and "ba"+"d" go, their
    // prefixes "ab" and "ba" stay.
    cases.push_back(
        {"shrink-one-clear-keeps-prefixes", 1,
         shrinkCodes(
             {{'a', 9}, {'b', 9}, {257, 9}, {258, 9}, {'d', 9}, {256, 9}, {2, 9}, {'e', 9}, {258, 9}, {259, 9}}),
         true, text("ababbadebade")});
    cases.push_back({"shrink-codes-over-13-bits",
                     1,
                     shrinkCodes({{'a', 9},
                                  {256, 9},
                                  {1, 9},
                                  {256, 10},
                                  {1, 10},
                                  {256, 11},
                                  {1, 11},
                                  {256, 12},
                                  {1, 12},
                                  {256, 13},
                                  {1, 13},
                                  {'b', 14}}),
                     false,
                     {},
                     2});
    cases.push_back({"shrink-first-code-undefined", 1, shrinkCodes({{300, 9}, {'a', 9}}), false, {}, 4});
    cases.push_back({"shrink-unknown-control", 1, shrinkCodes({{'a', 9}, {256, 9}, {3, 9}, {'b', 9}}), false, {}, 2});
    return cases;
}

class CraftedStream : public ::testing::TestWithParam<Crafted> {};

TEST_P(CraftedStream, DecodesOrIsDamaged)
{
    const Crafted& c = GetParam();
    const uint64_t size = c.valid ? c.expected.size() : c.declared;
    for (const bool bytewise : {false, true}) {
        SCOPED_TRACE(bytewise ? "bytewise" : "whole");
        const Decoded d =
            decodeRaw(c.method, 0, size, c.stream, bytewise ? Chunker([](size_t) { return size_t(1); }) : Chunker{});
        if (c.valid) {
            EXPECT_EQ(d.status, Status::Done) << d.error;
            EXPECT_TRUE(d.data == c.expected);
        } else {
            EXPECT_EQ(d.status, Status::Damaged);
            EXPECT_FALSE(d.error.empty());
            EXPECT_LE(d.data.size(), size);
        }
    }
    if (c.valid) {
        // Info-ZIP reads the hand-made stream the same way.
        QTemporaryDir dir;
        const QString path = dir.filePath("crafted.zip");
        ASSERT_TRUE(writeAll(path, zipOf({ZipItem{"crafted", c.method, 0, c.expected, c.stream}})));
        int code = -1;
        EXPECT_TRUE(programOutput("unzip", {"-p", path}, &code) == c.expected);
        EXPECT_EQ(code, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(, CraftedStream, ::testing::ValuesIn(craftedCases()), [](const auto& tested) {
    std::string n = tested.param.name;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
});

// ---- the reference entries, spoiled -------------------------------------------------------------

struct Sample {
    RawEntry entry;
    uint16_t flags;
};

std::vector<Sample> samples()
{
    std::vector<Sample> all;
    for (const auto& [archive, flags] :
         std::vector<std::pair<const char*, uint16_t>>{{"SHRUNK.ZIP", 0},
                                                       {"imploding-4Kdict-2trees.zip", 0},
                                                       {"imploding-8Kdict-3trees.zip", 6},
                                                       {"lorem-ipsum-deflate64.zip", 0}}) {
        for (RawEntry& e : readRawEntries(kData + archive))
            all.push_back({std::move(e), flags});
    }
    return all;
}

TEST(DamagedInput, CutShortIsDamaged)
{
    for (const Sample& s : samples()) {
        const std::vector<uint8_t>& full = s.entry.compressed;
        const size_t n = full.size();
        for (const size_t cut : {size_t(0), size_t(1), n / 2, n - 1}) {
            SCOPED_TRACE(s.entry.name + " cut to " + std::to_string(cut) + " of " + std::to_string(n));
            const std::vector<uint8_t> shorter(full.begin(), full.begin() + std::ptrdiff_t(cut));
            for (const bool bytewise : {false, true}) {
                const Decoded d = decodeRaw(s.entry.method, s.flags, s.entry.size, shorter,
                                            bytewise ? Chunker([](size_t) { return size_t(1); }) : Chunker{});
                if (cut == n - 1 && d.status == Status::Done) {
                    // The last byte held only padding bits.
                    EXPECT_EQ(crcOf(d.data), s.entry.crc);
                    continue;
                }
                EXPECT_EQ(d.status, Status::Damaged);
                EXPECT_FALSE(d.error.empty());
                // Only the end mark may be lost with the last byte.
                if (cut < n - 1) {
                    EXPECT_LT(d.data.size(), s.entry.size);
                }
            }
        }
    }
}

TEST(DamagedInput, DeclaredSizeBoundsTheData)
{
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.entry.name);
        const RawEntry& e = s.entry;
        // More data than declared is damage where the data has its own end; Implode's data ends
        // at the declared size, whatever follows.
        const Decoded shorter = decodeRaw(e.method, s.flags, e.size - 1, e.compressed);
        if (e.method == 6) {
            EXPECT_EQ(shorter.status, Status::Done);
            EXPECT_EQ(shorter.data.size(), e.size - 1);
        } else {
            EXPECT_EQ(shorter.status, Status::Damaged);
            EXPECT_LE(shorter.data.size(), e.size - 1);
        }
        const Decoded longer = decodeRaw(e.method, s.flags, e.size + 1, e.compressed);
        EXPECT_EQ(longer.status, Status::Damaged);
        EXPECT_FALSE(longer.error.empty());
        // Without a declared size, data with its own end decodes in full.
        if (e.method != 6) {
            const Decoded unknown = decodeRaw(e.method, s.flags, zl::kUnknownSize, e.compressed);
            EXPECT_EQ(unknown.status, Status::Done) << unknown.error;
            EXPECT_EQ(crcOf(unknown.data), e.crc);
        }
    }
}

TEST(DamagedInput, BytesAfterTheDataAreLeft)
{
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.entry.name);
        std::vector<uint8_t> padded = s.entry.compressed;
        padded.insert(padded.end(), 300, 0x5a);
        const Decoded d = decodeRaw(s.entry.method, s.flags, s.entry.size, padded);
        EXPECT_EQ(d.status, Status::Done) << d.error;
        EXPECT_EQ(crcOf(d.data), s.entry.crc);
    }
}

TEST(DamagedInput, SpoiledBytesEndInAStatus)
{
    // Every run ends with a final status within the declared size; decodeRaw fails the test if a
    // decoder still waits after the last block.
    std::mt19937 rng(99);
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.entry.name);
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> spoiled = s.entry.compressed;
            const int changes = 1 + int(rng() % 4);
            for (int i = 0; i < changes; ++i)
                spoiled[rng() % spoiled.size()] ^= uint8_t(1 + rng() % 255);
            const Decoded d = decodeRaw(s.entry.method, s.flags, s.entry.size, spoiled,
                                        [&rng](size_t) { return size_t(rng() % 64); });
            ASSERT_TRUE(d.status == Status::Done || d.status == Status::Damaged);
            ASSERT_LE(d.data.size(), s.entry.size);
            if (d.status == Status::Damaged) {
                ASSERT_FALSE(d.error.empty());
            }
        }
    }
}

TEST(Blocks, TheEndMayComeAsAnEmptyBlock)
{
    // The caller may learn that the data has ended only after handing in its last bytes.
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.entry.name);
        const auto decoder = zl::makeDecoder(s.entry.method, s.flags, s.entry.size);
        std::vector<uint8_t> out;
        const zl::Output keep = [&](std::span<const uint8_t> b) {
            out.insert(out.end(), b.begin(), b.end());
            return true;
        };
        Status status = decoder->decode(s.entry.compressed, false, keep);
        if (status == Status::NeedInput)
            status = decoder->decode({}, true, keep);
        EXPECT_EQ(status, Status::Done) << decoder->error();
        EXPECT_EQ(crcOf(out), s.entry.crc);
    }
}

// ---- cancelling ---------------------------------------------------------------------------------

TEST(Cancel, OutputThatAsksToStopStopsTheDecoder)
{
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.entry.name);
        for (const bool bytewise : {false, true}) {
            const auto decoder = zl::makeDecoder(s.entry.method, s.flags, s.entry.size);
            ASSERT_NE(decoder, nullptr);
            int blocks = 0;
            const zl::Output stopAtOnce = [&](std::span<const uint8_t>) {
                ++blocks;
                return false;
            };
            Status status = Status::NeedInput;
            size_t at = 0;
            const auto& in = s.entry.compressed;
            while (status == Status::NeedInput && at < in.size()) {
                const size_t n = bytewise ? 1 : in.size();
                status = decoder->decode(std::span<const uint8_t>(in.data() + at, n), at + n == in.size(), stopAtOnce);
                at += n;
            }
            EXPECT_EQ(status, Status::Stopped);
            EXPECT_EQ(blocks, 1);
            // A stopped decoder stays stopped and hands out nothing more.
            EXPECT_EQ(decoder->decode(std::span<const uint8_t>(in), true, stopAtOnce), Status::Stopped);
            EXPECT_EQ(blocks, 1);
        }
    }
}

TEST(Cancel, StopInALongEntryComesSoon)
{
    // A long run of zeros: the decoder must hand out data (and honour a stop) in bounded blocks,
    // not only at the end of the entry.
    const std::vector<uint8_t> zeros(8 << 20, 0);
    for (const bool shrinkIt : {true, false}) {
        SCOPED_TRACE(shrinkIt ? "shrink" : "implode");
        const std::vector<uint8_t> stream =
            shrinkIt ? shrink(zeros) : implode(zeros, ImplodeOptions{true, true, false});
        size_t handed = 0;
        const Decoded d = decodeRaw(shrinkIt ? 1 : 6, shrinkIt ? 0 : 6, zeros.size(), stream, {},
                                    [&](std::span<const uint8_t> block) {
                                        handed += block.size();
                                        return handed < (1 << 20);
                                    });
        EXPECT_EQ(d.status, Status::Stopped);
        EXPECT_LT(d.data.size(), size_t(2 << 20));
    }
}

TEST(Methods, OnlyTheLegacyMethodsHaveDecoders)
{
    for (const uint16_t m : {1, 6, 9}) {
        EXPECT_TRUE(zl::supported(m)) << m;
        EXPECT_NE(zl::makeDecoder(m, 0, 10), nullptr) << m;
    }
    for (const uint16_t m : {0, 2, 5, 8, 10, 12, 14, 99}) {
        EXPECT_FALSE(zl::supported(m)) << m;
        EXPECT_EQ(zl::makeDecoder(m, 0, 10), nullptr) << m;
    }
    EXPECT_EQ(zl::methodName(6), "Implode");
    EXPECT_EQ(zl::methodName(1), "Shrink");
    EXPECT_EQ(zl::methodName(9), "Deflate64");
    EXPECT_EQ(zl::methodName(77), "number 77");
}

} // namespace
} // namespace tavimo::test
