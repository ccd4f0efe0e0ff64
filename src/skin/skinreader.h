// The skin reader: applies one line of the skin file through the key table.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tavimo {
class FormDirectory;
}

namespace tavimo::skin {

struct SkinKey;

// The key that `line` (without its line end) matches, or nullptr when the line changes nothing.
const SkinKey* matchSkinKey(const QString& line);

// Applies the key that `line` (without its line end) matches, if any, to that key's targets, in
// the key's order. False when the value cannot be converted, with the reason in `error` (start-up
// turns it into the fatal message that names the file, the line number and the line); nothing is
// set then.
bool ApplySkinLine(FormDirectory& forms, const QString& line, QString& error);

// A line of a skin that could not be applied: its index in the lines and the reason.
struct SkinLineError {
    qsizetype index;
    QString reason;
};

// Applies `lines` in order through ApplySkinLine, as start-up applies the skin file. The look
// of the controls (font and colours) is brought up to date once, after the last line, so a
// skin costs time in its lines however often it changes a look. False at the first line whose
// value cannot be converted, with that line in `error`; the lines before it stay applied.
bool ApplySkinLines(FormDirectory& forms, const QStringList& lines, SkinLineError& error);

// A number value: blanks (spaces, tabs) may stand around it; an optional sign, decimal digits
// with an optional "." fraction and an optional exponent ("1.5", "-20", "+3", "1e3"). No
// thousands separators, no comma as decimal point, no hexadecimal, no "inf"/"nan". Read as
// single precision. Nothing, with the reason in `error`, when empty, not such a number or beyond
// single precision.
std::optional<float> readSkinNumber(const QString& value, QString& error);

// A colour value: 1 to 8 bare hexadecimal digits, nothing else (no "&H", no "#", no blanks).
// Up to 8 digits fill the 32 bits; with 8 digits and a high digit of 8 or more the value is
// negative, as a signed 32-bit value is. Nothing, with the reason in `error`, otherwise.
std::optional<std::int32_t> readSkinColour(const QString& value, QString& error);

} // namespace tavimo::skin
