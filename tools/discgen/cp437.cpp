#include "cp437.h"

#include <stdexcept>

namespace tavimo::discgen {

namespace {

// The upper half of CP437, 0x80 to 0xFF.
const char16_t kUpperHalf[128] = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',
};

} // namespace

QByteArray toCp437(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + text.count(QLatin1Char('\n')));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            out.append("\r\n");
            continue;
        }
        if (u >= 0x20 && u < 0x7F) {
            out.append(static_cast<char>(u));
            continue;
        }
        int code = -1;
        for (int i = 0; i < 128; ++i) {
            if (kUpperHalf[i] == u) {
                code = 0x80 + i;
                break;
            }
        }
        if (code < 0)
            throw std::runtime_error("character U+" + QString::number(u, 16).toUpper().toStdString() +
                                     " has no place in code page 437");
        out.append(static_cast<char>(code));
    }
    return out;
}

} // namespace tavimo::discgen
