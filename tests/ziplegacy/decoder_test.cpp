// The legacy-method decoders against reference data: archives written by the old tools, Deflate64
// archives written by 7-Zip, and Shrink and Implode entries of every variant whose reference is
// Info-ZIP unzip's own extraction. Each is decoded whole, a byte at a time and in random blocks.
#include "casename.h"
#include "legacyencoders.h"
#include "rawentry.h"

#include "ziplegacy/decoder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using tavimo::ziplegacy::Status;
namespace zl = tavimo::ziplegacy;

namespace tavimo::test {
namespace {

using test::PrintTo;


// Failed comparisons of these strings print the status by name. A value outside the enumerators
// falls through to "?".
std::string describe(Status s)
{
    switch (s) {
    case Status::NeedInput: return "NeedInput";
    case Status::Done: return "Done";
    case Status::Damaged: return "Damaged";
    case Status::Stopped: return "Stopped";
    }
    return "?";
}

// The three ways of cutting the input that every case is decoded in.
struct Cutting {
    const char* name;
    // Makes a fresh chunker for each decode, because the random one carries generator state.
    // Starting again from the seed gives each decode the same sequence of block sizes.
    std::function<Chunker()> make;
};
const std::vector<Cutting>& cuttings()
{
    static const std::vector<Cutting> all = {
        {"whole", [] { return Chunker{}; }},
        {"bytewise", [] { return Chunker([](size_t) { return size_t(1); }); }},
        {"random blocks",
         [] {
             // The generator sits behind a shared pointer because a lambda's captures are const
             // when it is called, while drawing a number changes the generator. Copies of the
             // chunker share the one sequence.
             auto rng = std::make_shared<std::mt19937>(12345);
             // Sizes run from 0 to 2999, so the decoder is also handed empty blocks in the middle
             // of the input.
             return Chunker([rng](size_t) { return size_t((*rng)() % 3000); });
         }},
    };
    return all;
}

// Decodes the entry each way and compares with the expected data and the entry's checksum.
void expectDecodes(const RawEntry& entry, uint16_t flags, const std::vector<uint8_t>& expected, bool bytewise = true)
{
    // An ASSERT in this helper leaves only the helper. The calling test carries on with its next
    // entry.
    ASSERT_EQ(expected.size(), entry.size) << entry.name << ": the reference has another size";
    for (const Cutting& cutting : cuttings()) {
        // Skips the slow cutting where the caller asks for it; the other two still run.
        if (!bytewise && std::string(cutting.name) == "bytewise")
            continue;
        SCOPED_TRACE(entry.name + ", " + cutting.name);
        const Decoded d = decodeRaw(entry.method, flags, entry.size, entry.compressed, cutting.make());
        EXPECT_EQ(describe(d.status), "Done") << d.error;
        EXPECT_EQ(d.data.size(), expected.size());
        // Compared as a plain bool so that a mismatch does not print the contents of large
        // vectors.
        EXPECT_TRUE(d.data == expected) << "the decoded data differs from the reference";
        EXPECT_EQ(crcOf(d.data), entry.crc);
    }
}

// The reference extraction: -p makes unzip write the entry's bytes to standard output and nothing
// else. The code starts at -1 because programOutput leaves it untouched when the program cannot
// start or times out, and the expectation then fails.
std::vector<uint8_t> unzipped(const QString& archive, const std::string& name)
{
    int code = -1;
    const std::vector<uint8_t> out = programOutput("unzip", {"-p", archive, QString::fromStdString(name)}, &code);
    EXPECT_EQ(code, 0) << "unzip -p " << archive.toStdString() << " " << name;
    return out;
}

// ---- content for generated cases ----------------------------------------------------------------

std::vector<uint8_t> words(size_t n, uint32_t seed)
{
    static const char* vocabulary[] = {"setup",  "the",     "disk",   "install", "readme", "menu",    "level", "sound",
                                       "driver", "version", "config", "game",    "player", "options", "data"};
    // Takes raw generator output rather than a library distribution. The standard fixes the
    // sequence of mt19937, so a seed gives the same text everywhere.
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        s += vocabulary[rng() % std::size(vocabulary)];
        s += rng() % 9 == 0 ? "\r\n" : " ";
    }
    // The loop overshoots by up to a word and its separator; this cuts the text to exactly n
    // bytes, possibly in mid-word.
    s.resize(n);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Blocks repeated at distances in each range of the far distance codes, between text.
std::vector<uint8_t> farRepeats()
{
    std::vector<uint8_t> v;
    // Kept in variables because each is appended twice. The distance of a repeat is the block's
    // own length plus the filler after it: 20000 + 15000 for a, 30000 + 25000 for b. Changing any
    // of these sizes moves the distances.
    const auto a = randomBytes(20000, 1);
    const auto b = randomBytes(30000, 2);
    append(v, a);
    append(v, randomBytes(15000, 3));
    append(v, a); // about 35000 back: distance code 30
    append(v, b);
    append(v, randomBytes(25000, 4));
    append(v, b); // about 55000 back: distance code 31
    append(v, words(40000, 5));
    return v;
}

std::vector<uint8_t> mixed(size_t n)
{
    // One round adds 150000 + 40000 + 70000 + 180000 = 440000 bytes, so 600000 bytes take two
    // rounds and the second is cut off inside its random part. The seed moves on so that text and
    // noise differ between rounds, while farRepeats is the same each time.
    std::vector<uint8_t> v;
    uint32_t seed = 7;
    while (v.size() < n) {
        append(v, words(150000, seed++));
        append(v, randomBytes(40000, seed++));
        // The run's byte is the current seed: 9 in the first round, after two increments from 7,
        // and 11 in the second.
        append(v, std::vector<uint8_t>(70000, uint8_t(seed)));
        append(v, farRepeats());
    }
    v.resize(n);
    return v;
}

// ---- archives of the old tools ------------------------------------------------------------------

struct FixtureCase {
    const char* archive;
    uint16_t method;
    uint16_t flags; // as the archive's headers state them
};

// GoogleTest finds this by argument-dependent lookup and prints the archive name for a parameter
// instead of the struct's raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.archive;
}

class FixtureArchive : public ::testing::TestWithParam<FixtureCase> {};

// RawEntry carries no flags, so they come from the parameter. They have to agree with the
// archive's headers, since for Implode they select the window and the number of trees.
TEST_P(FixtureArchive, DecodesAsInfoZipExtracts)
{
    const QString path = kData + GetParam().archive;
    const std::vector<RawEntry> entries = readRawEntries(path);
    // Without this an archive that yields no entries would pass, as the loop would check nothing.
    ASSERT_FALSE(entries.empty());
    for (const RawEntry& e : entries) {
        ASSERT_EQ(e.method, GetParam().method) << e.name;
        expectDecodes(e, GetParam().flags, unzipped(path, e.name));
    }
}

// Flags 6 are 2 | 4, the 8K window with three trees; flags 0 on method 6 mean 4K and two trees.
INSTANTIATE_TEST_SUITE_P(, FixtureArchive,
                         ::testing::Values(FixtureCase{"SHRUNK.ZIP", 1, 0},
                                           FixtureCase{"imploding-4Kdict-2trees.zip", 6, 0},
                                           FixtureCase{"imploding-8Kdict-3trees.zip", 6, 6},
                                           FixtureCase{"lorem-ipsum-deflate64.zip", 9, 0}),
                         [](const auto& tested) {
                             std::string n = tested.param.archive;
                             // Test names may hold only letters, digits and underscores, so
                             // "SHRUNK.ZIP" becomes "SHRUNK_ZIP". The cast to uint8_t matters
                             // because isalnum is undefined for negative char values.
                             std::replace_if(
                                 n.begin(), n.end(), [](char c) { return !std::isalnum(uint8_t(c)); }, '_');
                             return n;
                         });

// ---- Deflate64 archives written by 7-Zip --------------------------------------------------------

struct Content {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
};

const std::vector<Content>& deflate64Contents()
{
    // Holds generators rather than data, so the megabytes are built only when the test calls make.
    static const std::vector<Content> all = {
        {"small.txt", [] { return words(300, 10); }},
        {"text.txt", [] { return words(30000, 11); }},
        {"far.bin", [] { return farRepeats(); }},
        {"zeros.bin", [] { return std::vector<uint8_t>(1 << 20, 0); }},
        // Mostly incompressible: stored blocks inside the Deflate64 data.
        {"random.bin",
         [] {
             auto v = randomBytes(200000, 12);
             // A long run after the noise, so that the same entry also holds data that compresses
             // well.
             append(v, std::vector<uint8_t>(100000, 'a'));
             return v;
         }},
        {"mixed.bin", [] { return mixed(3 << 20); }},
    };
    return all;
}

TEST(Deflate64, DecodesWhat7ZipWrites)
{
    const QString sevenZip = QStandardPaths::findExecutable("7z");
    // Skips rather than fails, so the suite can still run on a machine without the tool.
    if (sevenZip.isEmpty())
        GTEST_SKIP() << "7z (p7zip-full) is not installed: no Deflate64 archives can be written";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList arguments = {"a", "-tzip", "-mm=Deflate64", "-mx=9", "-bd", dir.filePath("d64.zip")};
    // Keyed by file name, so the check does not depend on the order in which the archive lists its
    // entries.
    std::map<std::string, std::vector<uint8_t>> contents;
    for (const Content& c : deflate64Contents()) {
        contents[c.name] = c.make();
        ASSERT_TRUE(writeAll(dir.filePath(c.name), contents[c.name]));
        arguments << dir.filePath(c.name);
    }
    int code = -1;
    programOutput(sevenZip, arguments, &code);
    ASSERT_EQ(code, 0) << "7z could not write the archive";

    const std::vector<RawEntry> entries = readRawEntries(dir.filePath("d64.zip"));
    // Catches a dropped entry, which the loop below could not notice.
    ASSERT_EQ(entries.size(), contents.size());
    for (const RawEntry& e : entries) {
        // The compressor might choose another method for an entry, and the test would then say
        // nothing about Deflate64.
        ASSERT_EQ(e.method, 9) << e.name << " was not written with Deflate64";
        // A byte at a time is slow for the megabytes; random blocks cut those just as finely
        // at their block boundaries.
        expectDecodes(e, 0, contents[e.name], e.compressed.size() < 100000);
    }
}

// ---- Shrink and Implode of every variant, judged by Info-ZIP ------------------------------------

struct EncodedCase {
    const char* name;
    uint16_t method;
    // Used only for method 6; the Shrink cases leave it at its defaults.
    ImplodeOptions implode;
    std::function<std::vector<uint8_t>()> make;
};

const std::vector<EncodedCase>& encodedCases()
{
    const auto text = [] { return words(200000, 21); };
    const auto blend = [] { return mixed(600000); };
    // The zeros must come first: a match can reach before the start only while the position is
    // still within the window, and what lies there is zeros.
    const auto zerosFirst = [] {
        std::vector<uint8_t> v(5000, 0);
        append(v, words(3000, 22));
        return v;
    };
    // The three bools are bigWindow, literalTree and useZeroHistory, in that order. The four blend
    // and text cases cover each pairing of the first two.
    static const std::vector<EncodedCase> all = {
        // Enough strings to fill the 13-bit table and clear it many times.
        {"shrink-text", 1, {}, text},
        {"shrink-blend", 1, {}, blend},
        {"shrink-one", 1, {}, [] { return std::vector<uint8_t>{'a'}; }},
        {"implode-4k-2trees", 6, {false, false, false}, blend},
        {"implode-4k-3trees", 6, {false, true, false}, blend},
        {"implode-8k-2trees", 6, {true, false, false}, blend},
        {"implode-8k-3trees", 6, {true, true, false}, text},
        {"implode-4k-zeros-before-start", 6, {false, false, true}, zerosFirst},
        {"implode-8k-zeros-before-start", 6, {true, true, true}, zerosFirst},
    };
    return all;
}

class EncodedEntry : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(EncodedEntry, DecodesAsInfoZipExtracts)
{
    const EncodedCase& c = GetParam();
    const std::vector<uint8_t> data = c.make();
    ZipItem item{std::string(c.name) + ".dat", c.method, 0, data, {}};
    if (c.method == 1) {
        item.compressed = shrink(data);
    } else {
        // The same flags go into the ZIP header for unzip and to the decoder below, so both read
        // the data as the same variant.
        item.flags = c.implode.flags();
        item.compressed = implode(data, c.implode);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("legacy.zip");
    ASSERT_TRUE(writeAll(path, zipOf({item})));

    // Info-ZIP is the judge of the encoding: what it extracts is the reference.
    const std::vector<uint8_t> reference = unzipped(path, item.name);
    // Separates a mistake in the encoder from one in the decoder: past this line the compressed
    // data is known to be readable as the input.
    ASSERT_TRUE(reference == data) << "Info-ZIP does not read the test's encoding as its data";
    const std::vector<RawEntry> entries = readRawEntries(path);
    ASSERT_EQ(entries.size(), 1u);
    // The 200000-byte text is also decoded a byte at a time; the 600000-byte blend is not.
    expectDecodes(entries[0], item.flags, reference, data.size() < 300000);
}

INSTANTIATE_TEST_SUITE_P(, EncodedEntry, ::testing::ValuesIn(encodedCases()), [](const auto& tested) {
    std::string n = tested.param.name;
    // Dashes are not allowed in test names: "shrink-one" becomes "shrink_one".
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
});

} // namespace
} // namespace tavimo::test
