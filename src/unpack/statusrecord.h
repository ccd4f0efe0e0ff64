// Reading one status record of the extraction library: which of the progress window's controls a
// tick changes, and to what. Kept free of widgets so that any text can be thrown at it.
#pragma once

#include <QString>

#include <optional>

namespace tavimo::unpack {

// What one tick applies; an empty member leaves its control as it is.
struct StatusApplication {
    std::optional<QString> statusText;      // field 4, upper case: both status labels
    std::optional<double> firstFillPercent; // field 7: first fill, percent of the first track
    std::optional<QString> secondTotalText; // field 10, as written: the text of Text2
    std::optional<int> secondFillPercent;   // fields 11 and 10: second fill, whole percent

    bool operator==(const StatusApplication&) const = default;
};

// Splits `record` into fields, each ended by "|"; text after the last "|" belongs to no field.
// Numbers that are empty, not decimal, not finite, negative or too large for a width leave their
// bar alone, as does a second bar total that is not above 0. Never fails.
StatusApplication parseStatusRecord(const QString& record);

// Rounds to the nearest whole number, halves to the even neighbour, whatever the rounding mode
// of the floating-point unit is.
double roundHalfToEven(double value);

} // namespace tavimo::unpack
