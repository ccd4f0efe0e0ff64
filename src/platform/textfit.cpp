#include "platform/textfit.h"

namespace tavimo::platform {

namespace {

const QChar kEllipsis(0x2026);

} // namespace

QString elideMiddle(QStringView text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text.toString();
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
    result += text.first(head);
    result += kEllipsis;
    result += text.last(tail);
    return result;
}

QString boxText(QStringView text)
{
    const qsizetype lines = text.count(u'\n') + 1;
    const qsizetype headLines = lines > kMaxBoxLines ? (kMaxBoxLines - 1) / 2 : lines;
    const qsizetype tailLines = lines > kMaxBoxLines ? kMaxBoxLines - 1 - headLines : 0;
    QString result;
    qsizetype start = 0;
    for (qsizetype line = 0; line < lines; ++line) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (line < headLines || line >= lines - tailLines) {
            if (line > 0)
                result += u'\n';
            result += elideMiddle(text.sliced(start, end - start), kMaxBoxLineChars);
        } else if (line == headLines) {
            result += u'\n';
            result += kEllipsis;
        }
        start = end + 1;
    }
    return result;
}

} // namespace tavimo::platform
