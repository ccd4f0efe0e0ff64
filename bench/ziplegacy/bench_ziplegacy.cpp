// Decode speed of the Deflate64 and Implode decoders against Info-ZIP "unzip -p" on the same
// archives, in MB/s of entry data. Both read the archive from the file system and check every
// entry's CRC; unzip writes to /dev/null, the decoders hand their blocks to a CRC. Runs are
// interleaved pairs (the order alternating) so that drifting machine load hits both alike.
//
//   tavimo_bench_ziplegacy [work folder] [pairs]       (default: a temporary folder, 11 pairs)
//
// Archives: about 24 MB written by 7-Zip's Deflate64 (skipped without 7z); the same data imploded
// (8K window, 3 trees) by the tests' plain encoder; and PKZIP's own implode output, the fixture
// LICENSE.TXT entry repeated as 400 entries (4.6 MB). Last, the time a Shrink stream of 8 MiB of
// partial clears takes to decode.
#include "../../tests/ziplegacy/legacyencoders.h"
#include "ziplegacy/decoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace zl = tavimo::ziplegacy;
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeFile(const fs::path& p, const std::vector<uint8_t>& data)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out);
}

// Package-like content: text of a small vocabulary, tables of numbers, and some incompressible
// runs (pictures, samples).
std::vector<uint8_t> content(size_t size)
{
    static const char* words[] = {"install", "the",     "setup",  "program", "game",   "level",   "music", "data",
                                  "readme",  "version", "copy",   "folder",  "disk",   "menu",    "sound", "graphics",
                                  "driver",  "options", "player", "score",   "config", "release", "notes", "file"};
    std::mt19937_64 rng(20240611);
    std::vector<uint8_t> v;
    v.reserve(size + 70000);
    while (v.size() < size) {
        switch (rng() % 4) {
        case 0:
        case 1:
            for (int i = 0; i < 4000; ++i) {
                const std::string w = words[rng() % std::size(words)];
                v.insert(v.end(), w.begin(), w.end());
                v.push_back(rng() % 12 == 0 ? '\n' : ' ');
            }
            break;
        case 2:
            for (int i = 0; i < 2000; ++i) {
                char line[48];
                const int n = std::snprintf(line, sizeof line, "%06d;%5u;%3u\r\n", i, unsigned(rng() % 70000),
                                            unsigned(rng() % 256));
                v.insert(v.end(), line, line + n);
            }
            break;
        default:
            for (int i = 0; i < 30000; ++i)
                v.push_back(uint8_t(rng() >> 56));
        }
    }
    v.resize(size);
    return v;
}

// Runs a program without a shell, its output to a file (/dev/null unless named); its exit code.
int run(const std::vector<std::string>& argv, const char* output = "/dev/null")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        if (access((dirs.substr(at, end - at) + "/" + name).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// Decodes every entry of the archive through libzip's raw reads in 64 KiB blocks, as the
// extraction layer does; the bytes of entry data, or -1 on a failure.
int64_t decodeArchive(const fs::path& archive)
{
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!za)
        return -1;
    // The general-purpose flags are not in libzip's stat; this benchmark's archives state them
    // the same for every entry, so they are read from the first local header.
    const std::vector<uint8_t> head = [&] {
        std::ifstream in(archive, std::ios::binary);
        std::vector<uint8_t> h(8);
        in.read(reinterpret_cast<char*>(h.data()), 8);
        return h;
    }();
    const uint16_t flags = uint16_t(head[6] | head[7] << 8);
    int64_t total = 0;
    std::vector<uint8_t> block(64 * 1024);
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count && total >= 0; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        auto decoder = zl::makeDecoder(st.comp_method, flags, st.size);
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), ZIP_FL_COMPRESSED);
        if (!decoder || !f) {
            total = -1;
            break;
        }
        uLong crc = crc32(0, nullptr, 0);
        const zl::Output output = [&](std::span<const uint8_t> b) {
            crc = crc32(crc, b.data(), uInt(b.size()));
            return true;
        };
        uint64_t left = st.comp_size;
        zl::Status status = zl::Status::NeedInput;
        while (status == zl::Status::NeedInput) {
            const zip_int64_t n = zip_fread(f, block.data(), std::min<uint64_t>(block.size(), left));
            if (n < 0)
                break;
            left -= uint64_t(n);
            status = decoder->decode(std::span<const uint8_t>(block.data(), size_t(n)), left == 0, output);
        }
        zip_fclose(f);
        if (status != zl::Status::Done || uint32_t(crc) != st.crc)
            total = -1;
        else
            total += int64_t(st.size);
    }
    zip_discard(za);
    return total;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void measure(const char* title, const fs::path& archive, int64_t bytes, int pairs)
{
    if (decodeArchive(archive) != bytes || run({"unzip", "-tqq", archive.string()}) != 0) {
        std::printf("%s: the archive does not decode cleanly; skipped\n", title);
        return;
    }
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < pairs; ++i) {
        double a = 0, b = 0;
        for (int k = 0; k < 2; ++k) {
            const bool oursNow = (k == 0) == (i % 2 == 0);
            const auto start = Clock::now();
            if (oursNow) {
                if (decodeArchive(archive) != bytes)
                    std::printf("  decoding failed\n");
                a = seconds(Clock::now() - start);
            } else {
                if (run({"unzip", "-p", archive.string()}) != 0)
                    std::printf("  unzip failed\n");
                b = seconds(Clock::now() - start);
            }
        }
        const double mb = double(bytes) / 1e6;
        ours.push_back(mb / a);
        theirs.push_back(mb / b);
        ratios.push_back((mb / a) / (mb / b));
    }
    std::printf("%s (%.1f MB of data, %lld bytes compressed, %d pairs)\n", title, double(bytes) / 1e6,
                (long long)fs::file_size(archive), pairs);
    std::printf("  decoder    median %7.1f MB/s  range %7.1f .. %7.1f\n", median(ours),
                *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()));
    std::printf("  unzip -p   median %7.1f MB/s  range %7.1f .. %7.1f\n", median(theirs),
                *std::min_element(theirs.begin(), theirs.end()), *std::max_element(theirs.begin(), theirs.end()));
    std::printf("  speed ratio decoder/unzip: median %.2f  range %.2f .. %.2f  (goal: at least 1)\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
}

} // namespace

// A Shrink stream of nothing but partial clears around two bytes: what a clear costs when it
// frees nothing, which a hostile archive can repeat for every 18 bits it has.
void partialClears()
{
    std::vector<uint8_t> stream;
    uint64_t bits = 0;
    int held = 0;
    auto put = [&](unsigned code) {
        bits |= uint64_t(code) << held;
        for (held += 9; held >= 8; held -= 8, bits >>= 8)
            stream.push_back(uint8_t(bits));
    };
    put('a');
    while (stream.size() < (size_t(8) << 20)) {
        put(256);
        put(2);
    }
    put('b');
    if (held > 0)
        stream.push_back(uint8_t(bits));
    const auto start = Clock::now();
    size_t out = 0;
    const zl::Status status = zl::makeDecoder(1, 0, 2)->decode(stream, true, [&](std::span<const uint8_t> b) {
        out += b.size();
        return true;
    });
    std::printf("Shrink of 8 MiB of partial clears: %.3f s for %zu bytes (%s; goal: as fast as any 8 MiB)\n",
                std::chrono::duration<double>(Clock::now() - start).count(), out,
                status == zl::Status::Done ? "decoded" : "failed");
}

int main(int argc, char** argv)
{
    fs::path work = argc > 1 ? fs::path(argv[1])
                             : fs::temp_directory_path() / ("tavimo-bench-ziplegacy-" + std::to_string(getpid()));
    const bool temporary = argc <= 1;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    fs::create_directories(work);
    if (!haveProgram("unzip")) {
        std::printf("Info-ZIP unzip is not installed: nothing to compare with\n");
        return 1;
    }

    const std::vector<uint8_t> data = content(24u << 20);
    const fs::path source = work / "package.dat";
    writeFile(source, data);

    // Deflate64, written by 7-Zip.
    const fs::path d64 = work / "deflate64.zip";
    if (!haveProgram("7z")) {
        std::printf("Deflate64: 7z (p7zip-full) is not installed; skipped\n");
    } else {
        fs::remove(d64);
        if (run({"7z", "a", "-tzip", "-mm=Deflate64", "-mx=5", d64.string(), source.string()}) != 0)
            std::printf("Deflate64: 7z could not write the archive; skipped\n");
        else
            measure("Deflate64 (7-Zip)", d64, int64_t(data.size()), pairs);
    }

    // Implode of the same data. No tool at hand writes Implode; the tests' encoder does, plainly
    // (greedy matches, fixed trees), and Info-ZIP checks it above.
    {
        tavimo::test::ImplodeOptions options;
        options.bigWindow = true;
        options.literalTree = true;
        const tavimo::test::ZipItem item{"package.dat", 6, options.flags(), data, tavimo::test::implode(data, options)};
        const fs::path imploded = work / "implode.zip";
        writeFile(imploded, tavimo::test::zipOf({item}));
        measure("Implode 8K/3 trees (test encoder)", imploded, int64_t(data.size()), pairs);
    }

    // PKZIP's own implode output: the fixture entry, repeated.
    {
        const fs::path fixture = fs::path(TAVIMO_LEGACY_DATA) / "imploding-8Kdict-3trees.zip";
        int error = 0;
        zip_t* za = zip_open(fixture.c_str(), ZIP_RDONLY, &error);
        if (!za) {
            std::printf("Implode fixture %s not found; skipped\n", fixture.c_str());
        } else {
            zip_stat_t st;
            zip_stat_index(za, 0, 0, &st);
            std::vector<uint8_t> raw(st.comp_size);
            zip_file_t* f = zip_fopen_index(za, 0, ZIP_FL_COMPRESSED);
            zip_fread(f, raw.data(), raw.size());
            zip_fclose(f);
            zip_discard(za);
            // libzip cannot decode Implode: the plain data comes from unzip.
            const fs::path plainPath = work / "license.txt";
            run({"unzip", "-p", fixture.string()}, plainPath.c_str());
            const std::vector<uint8_t> plain = readFile(plainPath);
            std::vector<tavimo::test::ZipItem> items;
            for (int i = 0; i < 400; ++i)
                items.push_back({"license" + std::to_string(i) + ".txt", 6, 6, plain, raw});
            const fs::path repeated = work / "implode-pkzip.zip";
            writeFile(repeated, tavimo::test::zipOf(items));
            measure("Implode 8K/3 trees (PKZIP, fixture entry x400)", repeated, int64_t(plain.size()) * 400, pairs);
        }
    }

    partialClears();
    if (temporary)
        fs::remove_all(work);
    return 0;
}
