// The archive's callbacks: see archivesource.h.
#include "unziplib/archivesource.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavimo::unziplib {

la_ssize_t readSource(archive* a, void* data, const void** block)
{
    auto* source = static_cast<Source*>(data);
    if (source->abort->load()) {
        archive_set_error(a, ECANCELED, "cancelled");
        return -1;
    }
    ssize_t n;
    do {
        n = ::read(source->fd, source->buffer.data(), source->buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        archive_set_error(a, errno, "cannot read the archive");
        return -1;
    }
    *block = source->buffer.data();
    source->bytesRead += n;
    if (source->onRead)
        source->onRead(source->bytesRead);
    return n;
}

la_int64_t seekSource(archive*, void* data, la_int64_t offset, int whence)
{
    const off_t at = ::lseek(static_cast<Source*>(data)->fd, off_t(offset), whence);
    return at < 0 ? ARCHIVE_FATAL : la_int64_t(at);
}

la_int64_t skipSource(archive*, void* data, la_int64_t request)
{
    auto* source = static_cast<Source*>(data);
    if (source->abort->load())
        return 0;  // the next read reports the abort
    const off_t at = ::lseek(source->fd, 0, SEEK_CUR);
    if (at < 0)
        return 0;
    const la_int64_t step = std::min<la_int64_t>(request, std::max<la_int64_t>(source->length - at, 0));
    return ::lseek(source->fd, off_t(at + step), SEEK_SET) < 0 ? 0 : step;
}

int closeSource(archive*, void* data)
{
    auto* source = static_cast<Source*>(data);
    if (source->fd >= 0)
        ::close(source->fd);
    delete source;
    return ARCHIVE_OK;
}

}  // namespace tavimo::unziplib
