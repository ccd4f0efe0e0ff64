// The archive file as libarchive reads it in a run: through callbacks of our own, which see an
// abort before every block and count what is read.
#pragma once

#include <archive.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavimo::unziplib {

// The data pass reads front to back in large blocks, small enough that a slow drive still lets an
// abort through quickly.
inline constexpr size_t kDataBlockSize = 256 * 1024;

// The archive as libarchive reads it, through callbacks that see an abort: a reader that skips or
// inflates through a long entry calls back for every block, so the abort stops it within a block.
struct Source {
    int fd = -1;
    int64_t length = 0;
    int64_t position = 0;
    const std::atomic<bool>* abort = nullptr;
    std::vector<char> buffer;
    std::function<void(int64_t)> onRead;
    int64_t bytesRead = 0;
};

// The callbacks, for archive_read_set_*_callback with a Source as the callback data; closeSource
// closes the file and deletes the Source.
la_ssize_t readSource(archive* a, void* data, const void** block);
la_int64_t seekSource(archive* a, void* data, la_int64_t offset, int whence);
la_int64_t skipSource(archive* a, void* data, la_int64_t request);
int closeSource(archive* a, void* data);

} // namespace tavimo::unziplib
