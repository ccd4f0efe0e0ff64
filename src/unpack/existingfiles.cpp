#include "unpack/existingfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace tavimo::unpack {

std::int64_t countExistingFiles(const QString& archive, const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    const std::unique_ptr<struct archive, int (*)(struct archive*)> reader(archive_read_new(), archive_read_free);
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archive).constData(), 64 * 1024) != ARCHIVE_OK)
        return -1;
    QSet<QString> existing;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            return -1;
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        if (archive_entry_filetype(entry) != AE_IFDIR && !name.endsWith(QLatin1Char('/'))
            && !name.endsWith(QLatin1Char('\\'))) {
            // Entries are written under their names as they stand, as the run writes them.
            QString relative = name;
            relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const QFileInfo info(QDir(folder).filePath(relative));
            if ((info.exists() || info.isSymLink()) && !info.isDir())
                existing.insert(info.absoluteFilePath());
        }
        archive_read_data_skip(reader.get());
    }
    return existing.size();
}

} // namespace tavimo::unpack
