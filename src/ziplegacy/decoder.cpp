#include "ziplegacy/decoder.h"
#include "ziplegacy/methods.h"

namespace tavimo::ziplegacy {

bool supported(uint16_t method)
{
    return method == 1 || method == 6 || method == 9;
}

std::string methodName(uint16_t method)
{
    switch (method) {
    case 0: return "Store";
    case 1: return "Shrink";
    case 2:
    case 3:
    case 4:
    case 5: return "Reduce";
    case 6: return "Implode";
    case 8: return "Deflate";
    case 9: return "Deflate64";
    case 10: return "PKWARE DCL Implode";
    case 12: return "BZIP2";
    case 14: return "LZMA";
    case 93: return "Zstandard";
    case 95: return "XZ";
    case 96: return "JPEG";
    case 97: return "WavPack";
    case 98: return "PPMd";
    case 99: return "AES encryption";
    default: return "number " + std::to_string(method);
    }
}

std::unique_ptr<Decoder> makeDecoder(uint16_t method, uint16_t flags, uint64_t uncompressedSize)
{
    switch (method) {
    case 1: return detail::makeShrink(uncompressedSize);
    case 6: return detail::makeImplode(flags, uncompressedSize);
    case 9: return detail::makeDeflate64(uncompressedSize);
    default: return nullptr;
    }
}

} // namespace tavimo::ziplegacy
