// A small ZIP writer for test fixtures (stored and deflated members, Unix modes, ZIP64 sizes).
#include "zipbuilder.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <vector>

namespace tavimo::test {

namespace {

uint32_t crc32Of(const QByteArray& data)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ uint8_t(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}


void put16(QByteArray& out, uint32_t v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put64(QByteArray& out, uint64_t v)
{
    put32(out, uint32_t(v & 0xFFFFFFFFu));
    put32(out, uint32_t(v >> 32));
}

} // namespace

// qCompress gives a zlib stream behind a 4-byte length: strip that, the 2-byte zlib header and the
// 4-byte Adler-32 trailer to keep the raw deflate data a ZIP member holds.
QByteArray rawDeflate(const QByteArray& data)
{
    const QByteArray z = qCompress(data, 9);
    return z.mid(6, z.size() - 10);
}

ZipMember ZipMember::file(std::string name, QByteArray data, bool deflate)
{
    ZipMember m;
    m.name = std::move(name);
    m.data = std::move(data);
    m.deflate = deflate;
    return m;
}

ZipMember ZipMember::folder(std::string name)
{
    ZipMember m;
    m.name = std::move(name);
    m.unixMode = 0040755;
    return m;
}

ZipMember ZipMember::link(std::string name, QByteArray target)
{
    ZipMember m;
    m.name = std::move(name);
    m.data = std::move(target);
    m.unixMode = 0120777;
    return m;
}

QByteArray buildZip(const std::vector<ZipMember>& members)
{
    QByteArray out;
    QByteArray central;
    for (const ZipMember& m : members) {
        const QByteArray payload = (m.deflate ? rawDeflate(m.data) : m.data) + m.trailing;
        const uint32_t crc = m.crc.value_or(crc32Of(m.data));
        const uint64_t size = m.declaredSize.value_or(uint64_t(m.data.size()));
        const bool zip64 = size >= 0xFFFFFFFFu;
        QByteArray extra;
        if (zip64) {
            put16(extra, 0x0001);
            put16(extra, 8);
            put64(extra, size);
        }
        const uint32_t sizeField = zip64 ? 0xFFFFFFFFu : uint32_t(size);
        const uint32_t offset = uint32_t(out.size());
        const uint16_t method = m.method.value_or(m.deflate ? 8 : 0);
        const uint16_t needed = zip64 ? 45 : 20;

        const bool later = m.descriptor != ZipMember::Descriptor::None;
        const uint16_t flags = later ? uint16_t(m.flags | 0x0008) : m.flags;
        put32(out, 0x04034b50);
        put16(out, needed);
        put16(out, flags);
        put16(out, method);
        put16(out, 0);      // time
        put16(out, 0x0021); // date: 1980-01-01
        put32(out, later ? 0 : crc);
        put32(out, later ? 0 : uint32_t(payload.size()));
        put32(out, later ? 0 : sizeField);
        put16(out, uint16_t(m.name.size()));
        put16(out, uint16_t(extra.size()));
        out.append(m.name.data(), qsizetype(m.name.size()));
        out.append(extra);
        out.append(payload);
        if (m.descriptor == ZipMember::Descriptor::Written) {
            put32(out, 0x08074b50);
            put32(out, crc);
            put32(out, uint32_t(payload.size()));
            put32(out, uint32_t(size));
        } else if (m.descriptor == ZipMember::Descriptor::Zip64) {
            put32(out, 0x08074b50);
            put32(out, crc);
            put64(out, uint64_t(payload.size()));
            put64(out, size);
        }

        put32(central, 0x02014b50);
        put16(central, 0x0300 | 20); // made by Unix, so the external attributes carry the mode
        put16(central, needed);
        put16(central, flags);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x0021);
        put32(central, crc);
        put32(central, uint32_t(payload.size()));
        put32(central, sizeField);
        put16(central, uint16_t(m.name.size()));
        put16(central, uint16_t(extra.size()));
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, m.unixMode << 16);
        put32(central, offset);
        central.append(m.name.data(), qsizetype(m.name.size()));
        central.append(extra);
    }
    const uint32_t centralOffset = uint32_t(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint16_t(members.size()));
    put16(out, uint16_t(members.size()));
    put32(out, uint32_t(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

uint32_t le32(const QByteArray& b, qsizetype at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

void put32At(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

qsizetype endRecord(const QByteArray& b)
{
    return b.lastIndexOf(QByteArray("PK\x05\x06", 4));
}

qsizetype directory(const QByteArray& b)
{
    return qsizetype(le32(b, endRecord(b) + 16));
}

void damageDirectory(QByteArray& b)
{
    for (qsizetype i = directory(b); i < endRecord(b); ++i)
        b[i] = char(0xA5 ^ i);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeZipWithLargeEntry(const QString& path, int64_t bigSize)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_format_option(a, "zip", "compression-level", "1"); // zeros: fast either way
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;

    auto addEntry = [&](const char* name, int64_t size, auto&& writeData) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name);
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, size);
        ok = ok && archive_write_header(a, e) == ARCHIVE_OK;
        if (ok)
            writeData();
        archive_entry_free(e);
    };
    const QByteArray small("a small file before the large one\n");
    addEntry("small.txt", small.size(),
             [&] { ok = archive_write_data(a, small.constData(), size_t(small.size())) == small.size(); });
    addEntry("big.bin", bigSize, [&] {
        const std::vector<char> zeros(1 << 20, 0);
        for (int64_t left = bigSize; ok && left > 0; left -= int64_t(zeros.size())) {
            const size_t n = size_t(std::min<int64_t>(left, int64_t(zeros.size())));
            ok = archive_write_data(a, zeros.data(), n) == la_ssize_t(n);
        }
    });
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

} // namespace tavimo::test
