#include "zipwriter.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace tavimo::test {

namespace {

// Spoils the signature of every end record, so that the directory they lead to is not found.
bool dropDirectory(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    for (const char* signature : {"PK\x05\x06", "PK\x06\x06", "PK\x06\x07"}) {
        const qsizetype at = bytes.lastIndexOf(QByteArray(signature, 4));
        if (at >= 0)
            bytes[at + 2] = 'X';
    }
    return file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace

bool writeZip(const QString& path, const std::vector<ZipEntry>& entries, ZipShape shape)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
        archive_write_set_options(zip.get(), "zip:compression=deflate,zip:compression-level=1") != ARCHIVE_OK ||
        archive_write_open_filename(zip.get(), path.toLocal8Bit().constData()) != ARCHIVE_OK)
        return false;
    const QByteArray block(1 << 20, '\0');
    for (const ZipEntry& e : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        const bool folder = e.name.endsWith(QLatin1Char('/'));
        const std::int64_t size = folder ? 0 : e.zeros > 0 ? e.zeros : e.data.size();
        archive_entry_set_pathname_utf8(entry.get(), e.name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry.get(), folder ? 0755 : 0644);
        if (!shape.sizesAfterData || folder)
            archive_entry_set_size(entry.get(), size);
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK)
            return false;
        if (folder)
            continue;
        if (e.zeros > 0) {
            for (std::int64_t left = e.zeros; left > 0; left -= block.size()) {
                const auto n = static_cast<size_t>(std::min<std::int64_t>(left, block.size()));
                if (archive_write_data(zip.get(), block.constData(), n) != static_cast<la_ssize_t>(n))
                    return false;
            }
        } else if (!e.data.isEmpty() &&
                   archive_write_data(zip.get(), e.data.constData(), e.data.size()) != e.data.size()) {
            return false;
        }
    }
    return archive_write_close(zip.get()) == ARCHIVE_OK && (shape.directory || dropDirectory(path));
}

} // namespace tavimo::test
