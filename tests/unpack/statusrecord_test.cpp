// The status record as the progress window's tick reads it: fields, numbers and rounding.
#include "unpack/statusrecord.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <optional>

namespace tavimo::unpack {
namespace {

struct RecordCase {
    const char* record;
    std::optional<QString> status;
    std::optional<double> first;
    std::optional<QString> total;
    std::optional<int> second;
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << '"' << c.record << '"';
}

class StatusRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(StatusRecordTest, AppliesOnlyTheFieldsItHolds)
{
    const RecordCase& c = GetParam();
    const StatusApplication apply = parseStatusRecord(QString::fromUtf8(c.record));
    EXPECT_EQ(apply.statusText, c.status);
    EXPECT_EQ(apply.firstFillPercent, c.first);
    EXPECT_EQ(apply.secondTotalText, c.total);
    EXPECT_EQ(apply.secondFillPercent, c.second);
}

const QString kData = QStringLiteral("DATA.TXT");

// clang-format off
INSTANTIATE_TEST_SUITE_P(Records, StatusRecordTest, ::testing::Values(
    RecordCase{"a|b|c|setup.exe|e|f|50|",              QStringLiteral("SETUP.EXE"), 50.0, {}, {}},
    RecordCase{"1|2|3|data.txt|5|6|0|8|9|200|50|",     kData, 0.0, QStringLiteral("200"), 25},
    RecordCase{"1|2|3|data.txt|5|6|0|8|9|8|1|",        kData, 0.0, QStringLiteral("8"), 12},  // 12.5: to even
    RecordCase{"1|2|3|data.txt|5|6|0|8|9|8|3|",        kData, 0.0, QStringLiteral("8"), 38},  // 37.5: to even
    RecordCase{"1|2|3|data.txt|5|6|0|8|9|8|5|",        kData, 0.0, QStringLiteral("8"), 62},  // 62.5
    RecordCase{"1|2|3|data.txt|5|6|0|8|9|3|2|",        kData, 0.0, QStringLiteral("3"), 67},  // 66.67
    RecordCase{"1|2|3|data.txt|5|6|37.5|",             kData, 37.5, {}, {}},                  // fractions stay
    RecordCase{"a|b|c|",                               {}, {}, {}, {}},                       // fewer than four
    RecordCase{"Text1",                                {}, {}, {}, {}},
    RecordCase{"",                                     {}, {}, {}, {}},
    RecordCase{"a|b|c|d|e|f|75",                       QStringLiteral("D"), {}, {}, {}},      // 75 has no "|"
    RecordCase{"a|b|c|d|e|f|g|h|i|200|50",             QStringLiteral("D"), {}, QStringLiteral("200"), {}},
    RecordCase{"|||||||||||",                          QString(), {}, QString(), {}},         // all empty
    RecordCase{"a|b|c|Ünïcode ß|",                     QStringLiteral("ÜNÏCODE SS"), {}, {}, {}},
    RecordCase{"a|b|c|d|e|f|50|h|i|200|50|x|y|z|",     QStringLiteral("D"), 50.0, QStringLiteral("200"), 25}));

// Fields that are no usable numbers leave their bar alone, and never fail the tick.
INSTANTIATE_TEST_SUITE_P(Malformed, StatusRecordTest, ::testing::Values(
    RecordCase{"a|b|c|d|e|f|abc|",                     QStringLiteral("D"), {}, {}, {}},
    RecordCase{"a|b|c|d|e|f|12,5|",                    QStringLiteral("D"), {}, {}, {}},
    RecordCase{"a|b|c|d|e|f|-1|",                      QStringLiteral("D"), {}, {}, {}},
    RecordCase{"a|b|c|d|e|f|nan|",                     QStringLiteral("D"), {}, {}, {}},
    RecordCase{"a|b|c|d|e|f|inf|",                     QStringLiteral("D"), {}, {}, {}},
    RecordCase{"a|b|c|d|e|f|1e300|",                   QStringLiteral("D"), {}, {}, {}},
    RecordCase{"a|b|c|d|e|f|g|h|i||50|",               QStringLiteral("D"), {}, QString(), {}},
    RecordCase{"a|b|c|d|e|f|g|h|i|0|50|",              QStringLiteral("D"), {}, QStringLiteral("0"), {}},
    RecordCase{"a|b|c|d|e|f|g|h|i|-8|1|",              QStringLiteral("D"), {}, QStringLiteral("-8"), {}},
    RecordCase{"a|b|c|d|e|f|g|h|i|x|1|",               QStringLiteral("D"), {}, QStringLiteral("x"), {}},
    RecordCase{"a|b|c|d|e|f|g|h|i|8||",                QStringLiteral("D"), {}, QStringLiteral("8"), {}},
    RecordCase{"a|b|c|d|e|f|g|h|i|8|-1|",              QStringLiteral("D"), {}, QStringLiteral("8"), {}},
    RecordCase{"a|b|c|d|e|f|g|h|i|8|nan|",             QStringLiteral("D"), {}, QStringLiteral("8"), {}},
    RecordCase{"a|b|c|d|e|f|g|h|i|1|327675|",          QStringLiteral("D"), {}, QStringLiteral("1"), {}},     // 16-bit
    RecordCase{"a|b|c|d|e|f|g|h|i|1e-300|1e300|",      QStringLiteral("D"), {}, QStringLiteral("1e-300"), {}},
    RecordCase{"a|b|c|d|e|f|g|h|i|100|32767|",         QStringLiteral("D"), {}, QStringLiteral("100"), 32767}));
// clang-format on

TEST(RoundHalfToEvenTest, IgnoresTheRoundingMode)
{
    const int saved = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        EXPECT_EQ(roundHalfToEven(12.5), 12);
        EXPECT_EQ(roundHalfToEven(37.5), 38);
        EXPECT_EQ(roundHalfToEven(0.5), 0);
        EXPECT_EQ(roundHalfToEven(12.4999), 12);
        EXPECT_EQ(roundHalfToEven(12.5001), 13);
        EXPECT_EQ(roundHalfToEven(-2.5), -2);
    }
    std::fesetround(saved);
}

} // namespace
} // namespace tavimo::unpack
