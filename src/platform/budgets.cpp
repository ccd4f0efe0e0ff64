#include "platform/budgets.h"

#include "platform/text.h"

#include <QFile>

namespace tavimo::platform {

namespace {

const QChar kEllipsis(0x2026);

} // namespace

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

QString elideMiddle(const QString& text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    if (maxChars <= 1)
        return QString(kEllipsis);
    qsizetype head = (maxChars - 1) / 2;
    qsizetype tail = maxChars - 1 - head;
    // Never cut a surrogate pair in two.
    if (head > 0 && text[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && text[text.size() - tail].isLowSurrogate())
        --tail;
    QString result;
    result.reserve(head + 1 + tail);
    result += QStringView(text).first(head);
    result += kEllipsis;
    result += QStringView(text).last(tail);
    return result;
}

QString boxText(const QString& text)
{
    // A line end every few characters cannot make the box tall either: the lines are counted
    // on the whole text, but each is touched only when it is kept.
    QString result;
    qsizetype lines = 1;
    for (QChar c : text) {
        if (c == u'\n')
            ++lines;
    }
    const qsizetype headLines = lines > kMaxBoxLines ? (kMaxBoxLines - 1) / 2 : lines;
    const qsizetype tailLines = lines > kMaxBoxLines ? kMaxBoxLines - 1 - headLines : 0;
    qsizetype start = 0;
    for (qsizetype line = 0; line < lines; ++line) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const bool kept = line < headLines || line >= lines - tailLines;
        if (kept) {
            if (line > 0)
                result += u'\n';
            result += elideMiddle(text.mid(start, end - start), kMaxBoxLineChars);
        } else if (line == headLines) {
            result += u'\n';
            result += kEllipsis;
        }
        start = end + 1;
    }
    return result;
}

} // namespace tavimo::platform
