// Entry names to UTF-8; see entryname.h.
#include "unziplib/entryname.h"

#include <QString>
#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <optional>

namespace tavimo::unziplib {

namespace {

bool validUtf8(std::string_view text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

// The whole text converted, or nothing when any byte does not belong to the code page.
std::optional<std::string> convert(const char* from, std::string_view text)
{
    iconv_t cd = ::iconv_open("UTF-8", from);
    if (cd == iconv_t(-1))
        return std::nullopt;
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* put = out.data();
    size_t outLeft = out.size();
    const size_t r = ::iconv(cd, &in, &inLeft, &put, &outLeft);
    ::iconv_close(cd);
    if (r == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

bool shiftJisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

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

}  // namespace

std::string decodeEntryName(std::string_view stored)
{
    if (validUtf8(stored))
        return std::string(stored);
    if (hasShiftJisBackslash(stored)) {
        if (std::optional<std::string> text = convert("CP932", stored))
            return *text;
    }
    if (std::optional<std::string> text = convert("CP437", stored))
        return *text;
    // CP437 gives every byte a character; only a missing converter comes here. Keep the bytes
    // readable rather than fail the archive: Latin-1 has a character for every byte too.
    return QString::fromLatin1(stored.data(), qsizetype(stored.size())).toStdString();
}

}  // namespace tavimo::unziplib
