// The skin reader: applies one line of the skin file through the key table.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tavimo {
class FormDirectory;
}

namespace tavimo::skin {

// A value that cannot be converted to what its key needs. Start-up turns it into the fatal
// message that names the file, the line number and the line.
struct SkinValueError {
    QString reason;
};

struct SkinKey;

// The key that `line` (without its line end) matches, or nullptr when the line changes nothing.
const SkinKey* matchSkinKey(const QString& line);

// Applies the key that `line` (without its line end) matches, if any, to that key's targets, in
// the key's order. Throws SkinValueError when the value cannot be converted; nothing is set then.
void ApplySkinLine(FormDirectory& forms, const QString& line);

// A line of a skin that could not be applied: its index in the lines and the reason.
struct SkinLineError {
    qsizetype index;
    QString reason;
};

// Applies `lines` in order through ApplySkinLine, as start-up applies the skin file. The look
// of the controls (font and colours) is brought up to date once, after the last line, so a
// skin costs time in its lines however often it changes a look. Throws SkinLineError at the
// first line whose value cannot be converted; the lines before it stay applied.
void ApplySkinLines(FormDirectory& forms, const QStringList& lines);

// A number value: blanks (spaces, tabs) may stand around it; an optional sign, decimal digits
// with an optional "." fraction and an optional exponent ("1.5", "-20", "+3", "1e3"). No
// thousands separators, no comma as decimal point, no hexadecimal, no "inf"/"nan". Read as
// single precision. Throws SkinValueError when empty, not such a number or beyond single
// precision.
float readSkinNumber(const QString& value);

// A colour value: 1 to 8 bare hexadecimal digits, nothing else (no "&H", no "#", no blanks).
// Up to 8 digits fill the 32 bits; with 8 digits and a high digit of 8 or more the value is
// negative, as a signed 32-bit value is. Throws SkinValueError otherwise.
std::int32_t readSkinColour(const QString& value);

} // namespace tavimo::skin
