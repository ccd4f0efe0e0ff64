// The decoders behind makeDecoder, one per method.
#pragma once

#include "ziplegacy/decoder.h"

namespace tavimo::ziplegacy::detail {

std::unique_ptr<Decoder> makeShrink(uint64_t uncompressedSize);
std::unique_ptr<Decoder> makeImplode(uint16_t flags, uint64_t uncompressedSize);
std::unique_ptr<Decoder> makeDeflate64(uint64_t uncompressedSize);

} // namespace tavimo::ziplegacy::detail
