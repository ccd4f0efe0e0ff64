// Deflate (method 8) decoding through ISA-L, two to three times as fast as zlib, for the entries
// where inflating is most of a run's time: large ones. The same interface as the legacy decoders,
// so that the same reading loop, cuts and checks serve both.
#pragma once

#include "ziplegacy/decoder.h"

#include <memory>

namespace tavimo::unziplib {

// A decoder of raw Deflate data (no zlib or gzip wrapper). Data that ends before its last block is
// damaged; bytes after the last block are left unread.
std::unique_ptr<ziplegacy::Decoder> makeFastInflate();

} // namespace tavimo::unziplib
