// Applies skin lines: matches a line against the key table, converts its value once by the
// key's value kind and sets it on each of the key's targets in turn.
#include "skin/skinreader.h"

#include "platform/textfit.h"
#include "skin/formdirectory.h"
#include "skin/skinkeys.h"
#include "windowkit/skinwindow.h"

#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace tavimo::skin {

namespace {

struct Value {
    QString text;
    float number = 0;
    std::int32_t colour = 0;
    bool flag = false;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int hexDigit(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Keys are plain ASCII, so only ASCII letters are folded: Unicode lower-casing could turn a
// foreign letter into a key letter (the Kelvin sign into "k") or change the line's length and
// so shift where the value begins.
QString lowered(const QString& line)
{
    QString copy = line;
    for (QChar& c : copy) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return copy;
}

// A value as a reason quotes it; a value of megabytes is quoted by its two ends.
QString quoted(const QString& value)
{
    return u'"' + platform::elideMiddle(value, 200) + u'"';
}

// The line's value as its key needs it; nothing, with the reason in `error`, when it cannot be
// converted.
std::optional<Value> convert(const SkinKey& key, const QString& value, QString& error)
{
    Value v;
    switch (key.value) {
    case ValueKind::Text: v.text = value; break;
    case ValueKind::Number:
        if (const std::optional<float> number = readSkinNumber(value, error)) {
            v.number = *number;
            break;
        }
        error = quoted(key.key) + QStringLiteral(" needs a number: ") + error;
        return std::nullopt;
    case ValueKind::Colour:
        if (const std::optional<std::int32_t> colour = readSkinColour(value, error)) {
            v.colour = *colour;
            break;
        }
        error = quoted(key.key) + QStringLiteral(" needs a colour: ") + error;
        return std::nullopt;
    case ValueKind::Flag: v.flag = key.flag; break;
    }
    return v;
}

// Where a target's property lives: its window, and the control (none for the window itself).
struct Place {
    windowkit::SkinWindow* window;
    windowkit::Control* control;
};

Place placeOf(FormDirectory& forms, const SkinTarget& target)
{
    windowkit::SkinWindow& window = forms.form(target.form);
    return {&window, target.control.isEmpty() ? nullptr : window.control(target.control, target.index)};
}

// The one setter behind every key: a property of a window or of one of its controls.
void setProperty(Place place, const SkinTarget& target, const Value& v)
{
    // The shadow offset is added as a number and kept in single precision, as the value itself.
    const float number = v.number + static_cast<float>(target.offset);
    if (target.control.isEmpty()) {
        if (target.property == Property::Width)
            place.window->setFormWidth(number);
        else if (target.property == Property::Height)
            place.window->setFormHeight(number);
        return;
    }
    windowkit::Control* control = place.control;
    if (!control) // every target names a control of its window; the key table's test sees to it
        return;
    switch (target.property) {
    case Property::FontName: control->setFontName(v.text); break;
    case Property::FontBold: control->setFontBold(v.flag); break;
    case Property::FontSize: control->setFontSize(number); break;
    case Property::ForeColor: control->setForeColor(v.colour); break;
    case Property::BackColor: control->setBackColor(v.colour); break;
    case Property::Caption:
    case Property::Text: control->setCaption(v.text); break;
    case Property::Width: control->setWidth(number); break;
    case Property::Height: control->setHeight(number); break;
    case Property::Top: control->setTop(number); break;
    case Property::Left: control->setLeft(number); break;
    }
}

// The places of each key's targets, looked up by name at the key's first line and kept for
// the rest of a skin: a font line alone reaches forty controls.
class Places {
public:
    explicit Places(FormDirectory& forms) : m_forms(forms), m_places(skinKeys().size()) {}

    const std::vector<Place>& of(std::size_t keyIndex)
    {
        std::vector<Place>& places = m_places[keyIndex];
        if (places.empty()) {
            for (const SkinTarget& target : skinKeys()[keyIndex].targets)
                places.push_back(placeOf(m_forms, target));
        }
        return places;
    }

private:
    FormDirectory& m_forms;
    std::vector<std::vector<Place>> m_places;
};

// Applies one line; `places` caches where its targets are, or is null for a line on its own.
bool applyLine(FormDirectory& forms, const QString& line, Places* places, QString& error)
{
    const SkinKey* key = matchSkinKey(line);
    if (!key)
        return true;
    const std::size_t k = std::size_t(key - skinKeys().data());
    const std::optional<Value> converted = convert(*key, line.mid(key->key.size()), error);
    if (!converted)
        return false;
    const Value& v = *converted;
    for (std::size_t t = 0; t < key->targets.size(); ++t) {
        const SkinTarget& target = key->targets[t];
        setProperty(places ? places->of(k)[t] : placeOf(forms, target), target, v);
    }
    return true;
}

} // namespace

std::optional<float> readSkinNumber(const QString& value, QString& error)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isBlank(value[begin]))
        ++begin;
    while (end > begin && isBlank(value[end - 1]))
        --end;
    if (begin == end) {
        error = QStringLiteral("the value is empty");
        return std::nullopt;
    }
    const auto notANumber = [&] {
        error = quoted(value) + QStringLiteral(" is not a number");
        return std::nullopt;
    };

    // Checked by hand before conversion: from_chars would also take "inf", "nan" and hex forms.
    std::string ascii;
    qsizetype i = begin;
    if (value[i] == u'+' || value[i] == u'-') {
        if (value[i] == u'-')
            ascii += '-';
        ++i;
    }
    int mantissaDigits = 0;
    for (; i < end && isDigit(value[i]); ++i, ++mantissaDigits)
        ascii += char(value[i].unicode());
    if (i < end && value[i] == u'.') {
        ascii += '.';
        for (++i; i < end && isDigit(value[i]); ++i, ++mantissaDigits)
            ascii += char(value[i].unicode());
    }
    if (mantissaDigits == 0)
        return notANumber();
    if (i < end && (value[i] == u'e' || value[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < end && (value[i] == u'+' || value[i] == u'-'))
            ascii += char(value[i++].unicode());
        int exponentDigits = 0;
        for (; i < end && isDigit(value[i]); ++i, ++exponentDigits)
            ascii += char(value[i].unicode());
        if (exponentDigits == 0)
            return notANumber();
    }
    if (i != end)
        return notANumber();

    float number = 0;
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, number, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        error = quoted(value) + QStringLiteral(" is out of the range of a number");
        return std::nullopt;
    }
    if (ec != std::errc() || ptr != last)
        return notANumber();
    return number;
}

std::optional<std::int32_t> readSkinColour(const QString& value, QString& error)
{
    if (value.isEmpty()) {
        error = QStringLiteral("the value is empty");
        return std::nullopt;
    }
    std::uint32_t bits = 0;
    for (QChar c : value) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            error = quoted(value) + QStringLiteral(" is not bare hexadecimal digits (BBGGRR, no \"&H\" or \"#\")");
            return std::nullopt;
        }
        bits = (bits << 4) | std::uint32_t(digit);
    }
    if (value.size() > 8) {
        error = quoted(value) + QStringLiteral(" has more than 8 hexadecimal digits");
        return std::nullopt;
    }
    return static_cast<std::int32_t>(bits);
}

const SkinKey* matchSkinKey(const QString& line)
{
    const QString copy = lowered(line);
    // Every key is tried; no key begins another, so at most one matches.
    for (const SkinKey& key : skinKeys()) {
        if (key.match == MatchKind::Prefix ? copy.startsWith(key.key) : line == key.key)
            return &key;
    }
    return nullptr;
}

bool ApplySkinLine(FormDirectory& forms, const QString& line, QString& error)
{
    return applyLine(forms, line, nullptr, error);
}

bool ApplySkinLines(FormDirectory& forms, const QStringList& lines, SkinLineError& error)
{
    const windowkit::LookBatch batch;
    Places places(forms);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!applyLine(forms, lines[i], &places, error.reason)) {
            error.index = i;
            return false;
        }
    }
    return true;
}

} // namespace tavimo::skin
