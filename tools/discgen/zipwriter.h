// Writes ZIP archives through libarchive's writer, so the sample packages are made by the same
// library family that the menu unpacks them with, and need nothing from outside.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

struct archive;

namespace tavimo::discgen {

class ZipWriter {
public:
    enum class Compression { Deflate, Store };

    // Creates (or replaces) the archive at `path`. Throws std::runtime_error naming the file and
    // libarchive's reason when it cannot be written.
    ZipWriter(const QString& path, Compression compression);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `name` uses "/" between folders; a folder entry ends in "/".
    void addFolder(const QString& name);
    void addFile(const QString& name, const QByteArray& data, int permissions = 0644);
    // A file too large to hold at once: `produce` fills the buffer it is given with the next bytes
    // and is called until `size` bytes have been written.
    void addFile(const QString& name, std::int64_t size,
                 const std::function<void(char* buffer, std::size_t length)>& produce);
    // Writes the central directory. Throws like the constructor.
    void close();

private:
    void writeHeader(const QString& name, std::int64_t size, unsigned type, int permissions);
    void writeData(const char* data, std::size_t length);
    [[noreturn]] void fail(const char* what) const;

    QString m_path;
    struct ArchiveFree {
        void operator()(archive* a) const;
    };
    std::unique_ptr<archive, ArchiveFree> m_archive;
    bool m_closed = false;
};

} // namespace tavimo::discgen
