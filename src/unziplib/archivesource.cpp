// The archive's callbacks: see archivesource.h.
#include "unziplib/archivesource.h"

#include "unziplib/filesystem.h"

#include <algorithm>
#include <cerrno>

namespace tavimo::unziplib {

// Serves libarchive from one Source, whose position is the only file offset: seeking and skipping
// just move it, and the next read starts there. Reads and skips check the abort flag first.
// Closing deletes the Source, so nothing may use it afterwards.
la_ssize_t readSource(archive* a, void* data, const void** block)
{
    auto* source = static_cast<Source*>(data);
    if (source->abort->load()) {
        archive_set_error(a, ECANCELED, "cancelled");
        return -1;
    }
    const int64_t n = readAt(source->fd, source->buffer.data(), source->buffer.size(), source->position);
    if (n < 0) {
        archive_set_error(a, errno, "cannot read the archive");
        return -1;
    }
    *block = source->buffer.data();
    source->position += n;
    // Skipped bytes are not counted, while bytes read again after a seek back count twice.
    source->bytesRead += n;
    if (source->onRead)
        source->onRead(source->bytesRead);
    return n;
}

la_int64_t seekSource(archive*, void* data, la_int64_t offset, int whence)
{
    auto* source = static_cast<Source*>(data);
    // With length 1000, SEEK_END and offset -22 give 978.
    const int64_t at = offset + (whence == SEEK_CUR ? source->position : whence == SEEK_END ? source->length : 0);
    if (at < 0)
        return ARCHIVE_FATAL;
    source->position = at;
    return la_int64_t(at);
}

la_int64_t skipSource(archive*, void* data, la_int64_t request)
{
    auto* source = static_cast<Source*>(data);
    if (source->abort->load())
        return 0; // the next read reports the abort
    // Stops at the end: length 1000, position 900 and request 300 give 100. A position already
    // past the end gives 0, not a step back.
    const la_int64_t step = std::min<la_int64_t>(request, std::max<la_int64_t>(source->length - source->position, 0));
    source->position += step;
    return step;
}

int closeSource(archive*, void* data)
{
    auto* source = static_cast<Source*>(data);
    if (source->fd >= 0)
        closeFile(source->fd);
    delete source;
    return ARCHIVE_OK;
}

} // namespace tavimo::unziplib
