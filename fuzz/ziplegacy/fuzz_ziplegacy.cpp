// Fuzzes the legacy-method decoders on raw compressed data. The first byte picks the method (and
// Implode's variant), the next three the declared size (at most 256 KiB, so that runs stay quick),
// the fifth how the rest is cut into blocks; the rest is the compressed data. Each input is
// decoded whole and cut into blocks. Besides not failing: both runs end in the same status with
// the same data, nothing beyond the declared size comes out, output blocks are never empty, a
// decoder never waits for input after the last block, and a damaged run says why.
#include "ziplegacy/decoder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace zl = tavimo::ziplegacy;

[[noreturn]] void violated(const std::string& what)
{
    std::fprintf(stderr, "fuzz property violated: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

struct Run {
    zl::Status status = zl::Status::NeedInput;
    std::vector<uint8_t> data;
    std::string error;
};

// Block sizes from a small generator seeded by the input, 0 included.
Run decode(uint16_t method, uint16_t flags, uint64_t size, const uint8_t* in, size_t n, unsigned cutting)
{
    Run run;
    const auto decoder = zl::makeDecoder(method, flags, size);
    if (!decoder)
        violated("no decoder for a supported method");
    const zl::Output output = [&](std::span<const uint8_t> block) {
        if (block.empty())
            violated("an empty output block");
        run.data.insert(run.data.end(), block.begin(), block.end());
        if (run.data.size() > size)
            violated("more data than the declared size");
        return true;
    };
    uint32_t state = cutting * 2654435761u + 1;
    size_t at = 0;
    do {
        size_t block = n - at;
        if (cutting != 0) {
            state = state * 1103515245u + 12345u;
            block = std::min<size_t>(block, (state >> 16) % (cutting < 128 ? 4 : 700));
        }
        const bool last = at + block == n;
        run.status = decoder->decode(std::span<const uint8_t>(in + at, block), last, output);
        at += block;
        if (last && run.status == zl::Status::NeedInput)
            violated("the decoder waits for input after the last block");
    } while (run.status == zl::Status::NeedInput);
    run.error = decoder->error();
    if (run.status == zl::Status::Damaged && run.error.empty())
        violated("damaged without a reason");
    if (run.status == zl::Status::Stopped)
        violated("stopped without being asked to");
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    static const struct {
        uint16_t method, flags;
    } kinds[] = {{1, 0}, {6, 0}, {6, 2}, {6, 4}, {6, 6}, {9, 0}};
    const auto kind = kinds[data[0] % 6];
    const uint64_t declared = (uint64_t(data[1]) | uint64_t(data[2]) << 8 | uint64_t(data[3] & 0x03) << 16);
    const unsigned cutting = data[4] | 1u;
    const Run whole = decode(kind.method, kind.flags, declared, data + 5, size - 5, 0);
    const Run cut = decode(kind.method, kind.flags, declared, data + 5, size - 5, cutting);
    if (whole.status != cut.status || whole.data != cut.data || whole.error != cut.error)
        violated("decoding in blocks differs from decoding whole");
    return 0;
}
