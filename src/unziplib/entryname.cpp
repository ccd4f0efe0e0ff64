// Entry names to UTF-8; see entryname.h.
#include "unziplib/entryname.h"

#include "unziplib/codepages.h"

#include <QString>
#include <QStringDecoder>

#include <optional>

namespace tavimo::unziplib {

namespace {

bool validUtf8(std::string_view text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

bool shiftJisLead(uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Whether a 0x5C byte of the name is the second byte of a Shift-JIS character.
bool hasShiftJisBackslash(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = uint8_t(text[i]);
        if (shiftJisLead(c) && i + 1 < text.size()) {
            if (text[i + 1] == '\\')
                return true;
            ++i;
        }
    }
    return false;
}

} // namespace

std::string decodeEntryName(std::string_view stored)
{
    if (validUtf8(stored))
        return std::string(stored);
    if (hasShiftJisBackslash(stored)) {
        if (std::optional<std::string> text = codePageToUtf8(932, stored))
            return *text;
    }
    if (std::optional<std::string> text = codePageToUtf8(437, stored))
        return *text;
    // CP437 gives every byte a character; only a missing converter comes here. Keep the bytes
    // readable rather than fail the archive: Latin-1 has a character for every byte too.
    return QString::fromLatin1(stored.data(), qsizetype(stored.size())).toStdString();
}

} // namespace tavimo::unziplib
