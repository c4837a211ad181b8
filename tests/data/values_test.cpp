/*
 * Tests the value conversions. Floats are shown as their shortest round-tripping text, and dates
 * are stored as day counts from 1899-12-30. The date, float and integer parsers are strict and
 * also take the full-width, Chinese and locale forms people type. Each table of accepted and
 * refused texts streams the text into the failure message, so a failing case names itself.
 */
#include "data/values.h"

#include "qt_printers.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace korimo;

TEST(Values, FloatsShowTheirShortestRoundTrippingDecimal)
{
    // 0.1 + 0.2 needs all seventeen digits because 0.3 reads back as a different double. 37.0
    // drops its point and zero.
    const struct {
        double value;
        const char* text;
    } cases[] = {{36.5, "36.5"}, {36.55, "36.55"},  {37.0, "37"}, {0.1 + 0.2, "0.30000000000000004"},
                 {-0.5, "-0.5"}, {1234.5, "1234.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(floatText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(Values, DatesAreDaysSince18991230)
{
    EXPECT_EQ(toDateTimeValue(QDate(1899, 12, 30)), 0.0);
    // 2010-01-01 lies 40179 days after 1899-12-30.
    EXPECT_EQ(toDateTimeValue(QDate(2010, 1, 1)), 40179.0);
    // The fraction is the time of day: .75 is 18:00, which toDate ignores.
    EXPECT_EQ(toDate(40179.75), QDate(2010, 1, 1)); // the time of day does not change the date
}

TEST(Values, DateEntryAcceptsTheShortFormatAndIsoForms)
{
    for (const char* text : {"2010/1/30", "2010-01-30", "2010/01/30", "2010-1-30", " 2010-01-30 "}) {
        double v = 0;
        ASSERT_TRUE(parseDate(QString::fromUtf8(text), &v)) << text;
        EXPECT_EQ(toDate(v), QDate(2010, 1, 30)) << text;
    }
    // "2010-02-30" names no real day, and "30.01.2010x" has trailing text. Both are refused rather
    // than adjusted.
    for (const char* text : {"", "2010-02-30", "30.01.2010x", "abc"}) {
        double v = 0;
        EXPECT_FALSE(parseDate(QString::fromUtf8(text), &v)) << text;
    }
}

TEST(Values, TwoDigitYearFormatsAreShownWithFourDigits)
{
    // The default locale is saved and set back at the end, since setDefault changes it for every
    // later test. EXPECT failures do not stop the test, so the restore always runs.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // M/d/yy
    // Under M/d/yy the year would show as 10. The shown text keeps four digits, and that text must
    // parse back to the same day.
    EXPECT_EQ(dateText(toDateTimeValue(QDate(2010, 1, 30))), QStringLiteral("1/30/2010"));
    double v = 0;
    EXPECT_TRUE(parseDate(QStringLiteral("1/30/2010"), &v));
    EXPECT_EQ(toDate(v), QDate(2010, 1, 30));
    QLocale::setDefault(saved);
}

TEST(Values, NumbersParseStrictly)
{
    double f = 0;
    EXPECT_TRUE(parseFloat(QStringLiteral("36.5"), &f));
    EXPECT_EQ(f, 36.5);
    // A grouping comma is refused in a number like this.
    EXPECT_FALSE(parseFloat(QStringLiteral("1,000.5"), &f));
    EXPECT_FALSE(parseFloat(QStringLiteral("inf"), &f));
    qint64 i = 0;
    EXPECT_TRUE(parseInteger(QStringLiteral("+28"), &i));
    EXPECT_EQ(i, 28);
    EXPECT_TRUE(parseInteger(QStringLiteral("-3"), &i));
    EXPECT_EQ(i, -3);
    EXPECT_FALSE(parseInteger(QStringLiteral("-"), &i));
    // Twenty digits exceed the qint64 range, so the text is refused rather than wrapped.
    EXPECT_FALSE(parseInteger(QStringLiteral("99999999999999999999"), &i));
}

// What a Chinese input method types is read as the number she meant, by every parser of the
// grid: full-width digits and signs, "．" and "。" for the point, a comma where it makes a body
// temperature. A comma that would not (3,650 groups thousands) leaves the text no number.
TEST(Values, NumbersAsAnInputMethodTypesThemAreReadAsTheHalfWidthNumber)
{
    // Both "36,50" and "97,7" are taken, since each makes a plausible Celsius or Fahrenheit
    // temperature with the comma as the point.
    const struct {
        const char* text;
        double value;
    } taken[] = {{"３６．４５", 36.45}, {"36。5", 36.5},   {"36．5", 36.5},       {"36,5", 36.5},  {"３６，５", 36.5},
                 {"97,7", 97.7},        {"－１.５", -1.5}, {"　３６.５　", 36.5}, {"36,50", 36.5}, {"36.5", 36.5}};
    for (const auto& c : taken) {
        double f = 0;
        EXPECT_TRUE(parseFloat(QString::fromUtf8(c.text), &f)) << c.text;
        EXPECT_EQ(f, c.value) << c.text;
    }
    // A second separator ("36,5,1", "36。5。1") or trailing text refuses the whole text. The -1
    // check shows a refused text leaves the output untouched.
    for (const char* text : {"3,650", "1,5", "36,5,1", "36.5,1", "36。5。1", "３６．４．５", "36,5x"}) {
        double f = -1;
        EXPECT_FALSE(parseFloat(QString::fromUtf8(text), &f)) << text;
        EXPECT_EQ(f, -1) << text;
    }
    qint64 i = 0;
    EXPECT_TRUE(parseInteger(QString::fromUtf8("２８"), &i));
    EXPECT_EQ(i, 28);
    EXPECT_TRUE(parseInteger(QString::fromUtf8("＋２８"), &i));
    EXPECT_EQ(i, 28);
    // A trailing full-width point makes the text no integer.
    EXPECT_FALSE(parseInteger(QString::fromUtf8("２８．"), &i));
}

TEST(Values, DatesAreTakenInTheFormsChineseUsersWriteThem)
{
    for (const char* text : {"2026年12月9日", "2026年12月9号", "2026.12.9", "2026/12/9", "2026-12-09",
                             "２０２６年１２月９日", "２０２６－１２－０９", "２０２６／１２／９", "2026。12。9",
                             "2026 年 12 月 9 日", "2026年12月09日", "2026年12月9"}) {
        double v = 0;
        ASSERT_TRUE(parseDate(QString::fromUtf8(text), &v)) << text;
        EXPECT_EQ(toDate(v), QDate(2026, 12, 9)) << text;
    }
    // Separators may not be mixed ("2026.12/9"), the year must come first with four digits, the
    // day cannot be left out, and no word may follow the date. "2026年12月9" without 日 above is
    // still taken.
    for (const char* text :
         {"2026年13月9日", "2026年2月30日", "2026年12月", "2026.12/9", "26.12.9", "9.12.2026", "2026年12月9日晚"}) {
        double v = -1;
        EXPECT_FALSE(parseDate(QString::fromUtf8(text), &v)) << text;
        EXPECT_EQ(v, -1) << text;
    }
}
