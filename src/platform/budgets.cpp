#include "platform/budgets.h"

#include "platform/text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tavimo::platform {

QString sizeText(qint64 bytes)
{
    if (bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    if (bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

bool readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error)
{
    QFile file(path);
    if (!openForReading(file, error))
        return false;
    const QString tooLarge = QStringLiteral("%1 is larger than %2, the most this menu reads")
                                 .arg(QFileInfo(path).fileName(), sizeText(maxBytes));
    if (file.size() > maxBytes) {
        error = tooLarge;
        return false;
    }
    // Read in pieces up to the end: the size read before is only a hint (the file can grow, and
    // some file systems report none), and an allocation of the whole limit up front would cost
    // every small file as much as a large one.
    bytes.clear();
    bytes.reserve(std::min(file.size(), maxBytes));
    char piece[64 * 1024];
    for (;;) {
        const qint64 n = file.read(piece, sizeof piece);
        if (n < 0) {
            error = file.errorString();
            bytes.clear();
            return false;
        }
        if (n == 0)
            return true;
        if (bytes.size() + n > maxBytes) {
            error = tooLarge;
            bytes.clear();
            return false;
        }
        bytes.append(piece, n);
    }
}

} // namespace tavimo::platform
