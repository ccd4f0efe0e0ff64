// The status record's fields and the numbers in them.
#include "unpack/statusrecord.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavimo::unpack {

namespace {

// A percentage above this would make a fill wider than any window can be; the second bar's
// percentage is a 16-bit signed whole number, and the first bar is held to the same bound.
constexpr double kMaxPercent = std::numeric_limits<std::int16_t>::max();

std::optional<double> decimal(QStringView field)
{
    bool ok = false;
    const double value = field.toDouble(&ok); // C locale: "12.5", never "12,5"
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> percent(std::optional<double> value)
{
    if (!value || *value < 0 || *value > kMaxPercent)
        return std::nullopt;
    return value;
}

} // namespace

double roundHalfToEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

StatusApplication parseStatusRecord(const QString& record)
{
    StatusApplication result;
    QStringView total;
    int counter = 0;
    qsizetype fieldStart = 0;
    // Fields past the eleventh are never used; the walk can stop there.
    for (qsizetype end = record.indexOf(QLatin1Char('|')); end >= 0 && counter < 11;
         end = record.indexOf(QLatin1Char('|'), fieldStart)) {
        ++counter;
        const QStringView field = QStringView(record).mid(fieldStart, end - fieldStart);
        fieldStart = end + 1;
        switch (counter) {
        case 4: result.statusText = field.toString().toUpper(); break;
        case 7: result.firstFillPercent = percent(decimal(field)); break;
        case 10:
            total = field;
            result.secondTotalText = field.toString();
            break;
        case 11: {
            // Field 10 of the same record is the total: it always comes first.
            const std::optional<double> whole = decimal(total);
            const std::optional<double> done = decimal(field);
            if (!whole || !done || *whole <= 0)
                break;
            const double rounded = roundHalfToEven(*done * 100.0 / *whole);
            if (const std::optional<double> p = percent(rounded))
                result.secondFillPercent = static_cast<int>(*p);
            break;
        }
        default: break;
        }
    }
    return result;
}

} // namespace tavimo::unpack
