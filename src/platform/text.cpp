// Code page tables and line splitting for disc text.
#include "platform/text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

namespace tavimo::platform {

namespace {

// Windows-1252 code points for 0x80..0x9F; the rest of the page matches Latin-1. The five bytes
// that the page leaves undefined map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// CP437 code points for 0x80..0xFF.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// CP437 shows pictures for the control codes too; info art uses them (arrows, triangles, faces).
// Tab, line feed and carriage return keep their meaning as layout; NUL shows blank, as on DOS.
constexpr std::array<char16_t, 32> kCp437Low = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x0009, 0x000A,
    0x2642, 0x2640, 0x000D, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

QString decodeUtf8(const QByteArray& bytes, bool& valid)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    valid = !decoder.hasError();
    return text;
}

} // namespace

QString decodeDiscText(const QByteArray& bytes)
{
    const QByteArray body = bytes.startsWith(kUtf8Bom) ? bytes.mid(3) : bytes;
    bool valid = false;
    QString text = decodeUtf8(body, valid);
    if (valid)
        return text;
    text.clear();
    text.reserve(body.size());
    for (const char c : body) {
        const auto b = static_cast<unsigned char>(c);
        text += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

bool readsAsUtf8(const QByteArray& bytes)
{
    bool multiByte = false;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            if (i + k >= n)
                return multiByte; // cut off at the end
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (c & 0x3F);
        }
        // Over-long forms, surrogates and code points above U+10FFFF are not UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        multiByte = true;
        i += length;
    }
    return multiByte;
}

QString decodeInfoText(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes.mid(3));
    if (readsAsUtf8(bytes)) {
        // A decoder that keeps its state holds back a sequence cut off at the end instead of
        // showing a replacement mark for it.
        QStringDecoder decoder(QStringDecoder::Utf8);
        return decoder.decode(bytes);
    }
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20)
            text += QChar(kCp437Low[b]);
        else if (b == 0x7F)
            text += QChar(char16_t(0x2302));
        else
            text += b < 0x80 ? QChar(char16_t(b)) : QChar(kCp437High[b - 0x80]);
    }
    return text;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool openForReading(QFile& file, QString& error)
{
    // No path of this length can be opened (a character takes at least a byte); the system would
    // say so too, after the name of megabytes had been converted for it on every try.
    if (file.fileName().size() >= PATH_MAX) {
        error = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
        return false;
    }
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile() && !info.isDir()) {
        error = QStringLiteral("Not a regular file");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool readWholeFile(const QString& path, QByteArray& bytes, QString& error)
{
    QFile file(path);
    if (!openForReading(file, error))
        return false;
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

namespace {

// A run of characters of one kind (digits or not) from `from`; returns its end.
qsizetype runEnd(QStringView text, qsizetype from)
{
    const bool digits = text[from].isDigit();
    while (from < text.size() && text[from].isDigit() == digits)
        ++from;
    return from;
}

// Two runs of digits by their values: without leading zeros the longer is the larger.
int compareNumbers(QStringView a, QStringView b)
{
    auto significant = [](QStringView digits) {
        while (digits.size() > 1 && digits.front().digitValue() == 0)
            digits = digits.mid(1);
        return digits;
    };
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].digitValue() != b[i].digitValue())
            return a[i].digitValue() < b[i].digitValue() ? -1 : 1;
    }
    return 0;
}

} // namespace

bool precedesByName(const QString& a, const QString& b, const QCollator& collator, Qt::CaseSensitivity caseSensitivity)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const qsizetype endA = runEnd(a, i), endB = runEnd(b, j);
        const QStringView runA = QStringView(a).sliced(i, endA - i), runB = QStringView(b).sliced(j, endB - j);
        int order = 0;
        if (runA.front().isDigit() && runB.front().isDigit())
            order = compareNumbers(runA, runB);
        else if (caseSensitivity == Qt::CaseInsensitive)
            order = collator.compare(runA.toString().toCaseFolded(), runB.toString().toCaseFolded());
        else
            order = collator.compare(runA, runB);
        if (order != 0)
            return order < 0;
        i = endA;
        j = endB;
    }
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();
    // Alike but for case or leading zeros: still one order, whichever way the names are handed over.
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

void sortNames(QStringList& names, Qt::CaseSensitivity caseSensitivity)
{
    QCollator collator;
#ifdef TAVIMO_QT_WITHOUT_ICU
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return precedesByName(a, b, collator, caseSensitivity); });
#else
    collator.setCaseSensitivity(caseSensitivity);
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), collator);
#endif
}

QString nameAsText(const QString& name)
{
    auto layout = [](char32_t c) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return true;
        default: return false;
        }
    };
    if (std::none_of(name.begin(), name.end(), [&](QChar c) { return c.isSurrogate() || layout(c.unicode()); }))
        return name;
    QString shown;
    shown.reserve(name.size() + 16);
    for (const char32_t c : name.toUcs4()) {
        if (layout(c))
            shown += QStringLiteral("\\u") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

} // namespace tavimo::platform
