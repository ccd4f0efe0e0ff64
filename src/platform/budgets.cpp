#include "platform/budgets.h"

#include "platform/text.h"

#include <QFile>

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
    const QString tooLarge = QStringLiteral("the file is larger than %1, the most this menu reads").arg(sizeText(maxBytes));
    if (file.size() > maxBytes) {
        error = tooLarge;
        return false;
    }
    bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        bytes.clear();
        return false;
    }
    if (bytes.size() > maxBytes) {
        error = tooLarge;
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace tavimo::platform
