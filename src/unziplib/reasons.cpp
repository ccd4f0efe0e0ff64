// Reasons for what cannot be unpacked, and the table of methods; see reasons.h.
#include "unziplib/reasons.h"

#include "unziplib/runsupport.h"
#include "ziplegacy/decoder.h"

#include <archive.h>

#include <cstring>

namespace tavimo::unziplib {

bool libarchiveDecodes(int method)
{
    switch (method) {
    case 0:
    case 8:
    case 12:
    case 14:
    case 93:
    case 95:
    case 98:
    case 99: return true;
    default: return false;
    }
}

int methodFromFormatName(const char* format)
{
    static const struct {
        const char* name;
        int method;
    } names[] = {{"(uncompressed)", 0}, {"(shrinking)", 1}, {"(reduced-1)", 2},
                 {"(reduced-2)", 3},    {"(reduced-3)", 4}, {"(reduced-4)", 5},
                 {"(imploded)", 6},     {"(deflation)", 8}, {"(deflation-64-bit)", 9},
                 {"(ibm-terse)", 10},   {"(bzip)", 12},     {"(lzma)", 14},
                 {"(zstd)", 93},        {"(xz)", 95},       {"(jpeg)", 96},
                 {"(wav-pack)", 97},    {"(ppmd-1)", 98},   {"(aes)", 99}};
    const std::string text = orEmpty(format);
    for (const auto& n : names) {
        if (text.size() >= std::strlen(n.name) &&
            text.compare(text.size() - std::strlen(n.name), std::string::npos, n.name) == 0)
            return n.method;
    }
    return -1;
}

QString unsupportedMethod(int method)
{
    return QStringLiteral("uses the compression method %1, which this menu cannot unpack")
        .arg(QString::fromStdString(ziplegacy::methodName(uint16_t(method))));
}

QString damagedEntry(const QString& why)
{
    return QStringLiteral("the entry is damaged (%1)").arg(why);
}

QString checksumMismatch()
{
    return QStringLiteral("its data fails its checksum, CRC-32");
}

QString dataDamage(archive* reader)
{
    const QString message = QString::fromLocal8Bit(orEmpty(archive_error_string(reader)));
    if (message.contains(QLatin1String("CRC"), Qt::CaseInsensitive))
        return checksumMismatch();
    // zlib's "no progress possible" (-5) comes when the compressed data runs out.
    if (message.contains(QLatin1String("Truncated"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("Premature")) || message.contains(QLatin1String("(-5)")))
        return QStringLiteral("its data ends early");
    if (message.isEmpty())
        return QStringLiteral("its data cannot be decoded");
    return QStringLiteral("its data cannot be decoded: %1").arg(describe(reader));
}

// The flag bits of encryption: 0 (any), 6 (strong encryption) and 13 (the local headers' values
// masked, as where the directory itself is encrypted).
constexpr unsigned kEncrypted = 0x0001, kStrongEncryption = 0x0040, kMaskedHeaders = 0x2000;

// Strong encryption hides the local headers' values (flag bit 13) and may encrypt the directory,
// which libarchive then fails to read without a word, or reads as empty. Tells from the first
// local header; strongOnly leaves out entries encrypted the traditional way.
bool firstHeaderEncrypted(const std::string& path, bool strongOnly)
{
    const int fd = openForReading(path);
    if (fd < 0)
        return false;
    unsigned char header[8];
    const bool read = readAt(fd, header, sizeof header, 0) == int64_t(sizeof header);
    closeFile(fd);
    if (!read || header[0] != 'P' || header[1] != 'K' || header[2] != 3 || header[3] != 4)
        return false;
    const unsigned flags = header[6] | (header[7] << 8);
    return flags & (strongOnly ? kStrongEncryption | kMaskedHeaders : kEncrypted | kMaskedHeaders);
}

QString headerDamage(archive* reader, const std::string& archivePath, bool streaming)
{
    const QString message = QString::fromLocal8Bit(orEmpty(archive_error_string(reader)));
    if (message.contains(QLatin1String("ncrypt")) || (message.isEmpty() && firstHeaderEncrypted(archivePath)))
        return QStringLiteral("the archive is encrypted");
    if (!streaming)
        return QStringLiteral("the archive is damaged (its directory cannot be read)");
    if (message.contains(QLatin1String("Truncated"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("Premature")))
        return QStringLiteral("the archive is damaged (it ends early)");
    if (message.isEmpty())
        return QStringLiteral("the archive is damaged (an entry's header cannot be read)");
    return QStringLiteral("the archive is damaged (an entry's header cannot be read: %1)").arg(describe(reader));
}

} // namespace tavimo::unziplib
