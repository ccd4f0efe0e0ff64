/*
 * Builds a ZIP file step by step through one libarchive write handle that all the methods share.
 * The constructor sets format, compression and output file; each add call then writes a header
 * followed by that entry's bytes, so entries land in call order. close() has to come last, since
 * it finishes the archive and reports errors from doing so. Failed libarchive calls that are
 * checked end in fail(), which throws.
 */
#include "zipwriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tavimo::discgen {

namespace {

// One fixed time for every entry, so the archives come out the same on every build.
constexpr time_t kEntryTime = 1704103200; // 2024-01-01 10:00 UTC

struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

} // namespace

void ZipWriter::ArchiveFree::operator()(archive* a) const
{
    archive_write_free(a);
}

ZipWriter::ZipWriter(const QString& path, Compression compression) : m_path(path), m_archive(archive_write_new())
{
    if (!m_archive)
        throw std::runtime_error("cannot start a ZIP writer for " + path.toStdString());
    // If a step from here on throws, the destructor does not run, but the m_archive member still
    // frees the handle.
    if (archive_write_set_format_zip(m_archive.get()) != ARCHIVE_OK)
        fail("cannot choose the ZIP format");
    // The "zip:" prefix addresses the format module, so the format must be chosen before the
    // options are set.
    const char* option = compression == Compression::Store ? "zip:compression=store" : "zip:compression=deflate";
    if (archive_write_set_options(m_archive.get(), option) != ARCHIVE_OK)
        fail("cannot set the compression");
    if (archive_write_open_filename(m_archive.get(), path.toLocal8Bit().constData()) != ARCHIVE_OK)
        fail("cannot create the file");
}

ZipWriter::~ZipWriter()
{
    // An archive that was not closed is incomplete; leave it to the caller's error path.
    if (!m_closed && m_archive)
        archive_write_close(m_archive.get());
}

void ZipWriter::fail(const char* what) const
{
    // libarchive may have no error text, so the reason is appended only when there is one.
    const char* reason = m_archive ? archive_error_string(m_archive.get()) : nullptr;
    throw std::runtime_error(m_path.toStdString() + ": " + what +
                             (reason ? std::string(": ") + reason : std::string()));
}

void ZipWriter::writeHeader(const QString& name, std::int64_t size, unsigned type, int permissions)
{
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    const QByteArray utf8 = name.toUtf8();
    archive_entry_set_pathname_utf8(entry.get(), utf8.constData());
    archive_entry_set_filetype(entry.get(), type);
    archive_entry_set_perm(entry.get(), permissions);
    archive_entry_set_size(entry.get(), size);
    archive_entry_set_mtime(entry.get(), kEntryTime, 0);
    // Anything but ARCHIVE_OK throws, warnings included.
    if (archive_write_header(m_archive.get(), entry.get()) != ARCHIVE_OK)
        fail(("cannot add " + utf8.toStdString()).c_str());
}

void ZipWriter::writeData(const char* data, std::size_t length)
{
    // libarchive may accept fewer bytes than offered, so the rest is offered again. Zero counts as
    // failure, as the loop would otherwise never end.
    while (length > 0) {
        const la_ssize_t written = archive_write_data(m_archive.get(), data, length);
        if (written <= 0)
            fail("cannot write entry data");
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

void ZipWriter::addFolder(const QString& name)
{
    writeHeader(name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/'), 0, AE_IFDIR, 0755);
}

void ZipWriter::addFile(const QString& name, const QByteArray& data, int permissions)
{
    writeHeader(name, data.size(), AE_IFREG, permissions);
    writeData(data.constData(), static_cast<std::size_t>(data.size()));
}

void ZipWriter::addFile(const QString& name, std::int64_t size,
                        const std::function<void(char* buffer, std::size_t length)>& produce)
{
    writeHeader(name, size, AE_IFREG, 0644);
    // The buffer holds at most 1 MiB. A size of 2,500,000 calls produce with 1,048,576, 1,048,576
    // and 402,848 bytes; size 0 never calls it.
    std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(size, 1, 1 << 20)));
    for (std::int64_t left = size; left > 0;) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t(buffer.size())));
        produce(buffer.data(), length);
        writeData(buffer.data(), length);
        left -= static_cast<std::int64_t>(length);
    }
}

void ZipWriter::close()
{
    if (archive_write_close(m_archive.get()) != ARCHIVE_OK)
        fail("cannot finish the archive");
    // Set only after success, so the destructor does not close a second time.
    m_closed = true;
}

} // namespace tavimo::discgen
