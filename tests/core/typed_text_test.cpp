/*
 * Tests how text typed with a Chinese input method is made readable. halfWidthText maps full-width
 * forms, the Chinese point and the ideographic space to ASCII. decimalText takes a comma as the
 * decimal point only where the result is a body temperature. yearFirstDate reads year-first dates
 * written with 年月日 or one repeated separator, in either digit width.
 */
#include "core/typed_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace korimo;

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(HalfWidthText, TurnsWhatAnInputMethodTypesIntoAscii)
{
    // The full-width block from ！ to ～, the two point forms and the ideographic space change.
    // Characters such as √, ℃, 、 and the 年月日 date text pass through unchanged.
    const struct {
        const char* typed;
        const char* half;
    } cases[] = {
        {"３６．４５", "36.45"},
        {"０１２３４５６７８９", "0123456789"},
        {"＋－，／ｅＥ", "+-,/eE"},
        {"！～", "!~"},         // the first and the last full-width form
        {"36。5", "36.5"},      // the point key in Chinese punctuation
        {"36｡5", "36.5"},       // its half-width form
        {"　36.5　", " 36.5 "}, // the ideographic space
        {"2026年12月9日", "2026年12月9日"},
        {"√－", "√-"}, // the full-width hyphen-minus of the flags: only for numbers and dates
        {"℃、", "℃、"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(halfWidthText(utf8(c.typed)), utf8(c.half)) << c.typed;
}

// A comma becomes a point only when it stands alone between digits, has one or two digits after it
// and gives a value inside a temperature range. Examples are 36,5, 97,7 and 109,5. Text such as
// 43,1, 1,5, 3,650, a leading sign, a second separator or trailing letters is returned as typed.
TEST(DecimalText, ACommaIsThePointOnlyWhereItMakesABodyTemperature)
{
    const struct {
        const char* typed;
        const char* read;
    } cases[] = {
        {"36,5", "36.5"},   {"３６，５", "36.5"}, {"97,7", "97.7"},     {"36,55", "36.55"},   {"34,0", "34.0"},
        {"43,0", "43.0"},   {"109,5", "109.5"},   {" 36,5 ", " 36.5 "}, {"3,650", "3,650"},   {"1,5", "1,5"},
        {"43,1", "43,1"},   {"-36,5", "-36,5"},   {"36,5,1", "36,5,1"}, {"36.5,1", "36.5,1"}, {"36,5x", "36,5x"},
        {"1,000", "1,000"}, {"36.5", "36.5"},     {"36。5", "36.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimalText(utf8(c.typed)), utf8(c.read)) << c.typed;
}

struct DateCase {
    const char* typed;
    QDate date;
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.typed;
}

class YearFirstDate : public ::testing::TestWithParam<DateCase> { };

TEST_P(YearFirstDate, ReadsTheFormsChineseUsersWrite)
{
    EXPECT_EQ(yearFirstDate(utf8(GetParam().typed)), GetParam().date);
}

// A date needs a four-digit year first and the same separator throughout. Blanks may stand around
// 年, 月 and 日 and around the whole text, but not around "-". A day that does not exist, a missing
// day, trailing text or a non-ASCII digit such as ٩ gives a null QDate.
INSTANTIATE_TEST_SUITE_P(
    Table, YearFirstDate,
    ::testing::Values(DateCase{"2026年12月9日", QDate(2026, 12, 9)}, DateCase{"2026年12月9号", QDate(2026, 12, 9)},
                      DateCase{"2026年12月9", QDate(2026, 12, 9)}, DateCase{"2026年01月09日", QDate(2026, 1, 9)},
                      DateCase{"2026 年 1 月 9 日", QDate(2026, 1, 9)}, DateCase{" 2026-1-9 ", QDate(2026, 1, 9)},
                      DateCase{"2026.12.9", QDate(2026, 12, 9)}, DateCase{"2026/12/9", QDate(2026, 12, 9)},
                      DateCase{"2026-12-09", QDate(2026, 12, 9)}, DateCase{"２０２６年１２月９日", QDate(2026, 12, 9)},
                      DateCase{"２０２６－１２－０９", QDate(2026, 12, 9)},
                      DateCase{"２０２６．１２．９", QDate(2026, 12, 9)}, DateCase{"2026。12。9", QDate(2026, 12, 9)},
                      DateCase{"2024年2月29日", QDate(2024, 2, 29)},
                      // Not dates, or not written year first.
                      DateCase{"2026年2月30日", QDate()}, DateCase{"2026年13月1日", QDate()},
                      DateCase{"2026年12月", QDate()}, DateCase{"2026-12/9", QDate()}, DateCase{"2026.12.9.", QDate()},
                      DateCase{"26.12.9", QDate()}, DateCase{"9.12.2026", QDate()}, DateCase{"2026 - 12 - 9", QDate()},
                      DateCase{"2026年12月9日早", QDate()}, DateCase{"２０２６年１２月٩日", QDate()},
                      DateCase{"", QDate()}));

} // namespace
