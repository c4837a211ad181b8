// A typed 体温 must be a body temperature: out of both body ranges it is refused like a text the
// cell cannot hold, and in the other unit than the cycle's readings it is asked about first.
#include "app/main_window.h"
#include "data/query.h"
#include "program_folder.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using namespace korimo;
using namespace korimo::testing;
using Kind = ScriptedDialogs::Kind;

namespace {

constexpr int kTemperature = 2;

const QString kOutOfRange = QStringLiteral(
    "“%1”不是体温：摄氏体温应在34.0到43.0 °C之间，华氏体温应在93.0到109.5 °F之间。");
const QString kFahrenheitInCelsius = QStringLiteral("“%1”是华氏体温，而本周期的其它体温是摄氏体温。仍要保存吗？");
const QString kCelsiusInFahrenheit = QStringLiteral("“%1”是摄氏体温，而本周期的其它体温是华氏体温。仍要保存吗？");
const QString kNotANumber = QStringLiteral("'%1' is not a valid floating point value for field '体温'");

enum class Cycle { Celsius, Fahrenheit };

struct Typed {
    const char* name;
    Cycle cycle;
    const char* text;             // typed into day 2, which holds 36.5 (or 97.7)
    std::optional<bool> answer;   // the answer to a question, when one is asked
    const QString* shown;         // the message or question, nullptr for none
    std::optional<double> stored; // what day 2 holds afterwards; nullopt: no reading
};

void PrintTo(const Typed& t, std::ostream* os)
{
    *os << t.name;
}

const Typed kTyped[] = {
    {"Typical", Cycle::Celsius, "36.45", {}, nullptr, 36.45},
    {"LowestCelsius", Cycle::Celsius, "34.0", {}, nullptr, 34.0},
    {"HighestCelsius", Cycle::Celsius, "43.0", {}, nullptr, 43.0},
    {"BelowCelsius", Cycle::Celsius, "33.9", {}, &kOutOfRange, 36.5},
    {"AboveCelsius", Cycle::Celsius, "43.1", {}, &kOutOfRange, 36.5},
    {"FahrenheitAmongCelsiusKeptOnNo", Cycle::Celsius, "97.7", false, &kFahrenheitInCelsius, 36.5},
    {"FahrenheitAmongCelsiusStoredOnYes", Cycle::Celsius, "97.7", true, &kFahrenheitInCelsius, 97.7},
    {"CelsiusAmongFahrenheitKeptOnNo", Cycle::Fahrenheit, "36.5", false, &kCelsiusInFahrenheit, 97.7},
    {"FahrenheitAmongFahrenheit", Cycle::Fahrenheit, "98.1", {}, nullptr, 98.1},
    {"FarTooHigh", Cycle::Celsius, "150", {}, &kOutOfRange, 36.5},
    {"ZeroIsNoReading", Cycle::Celsius, "0", {}, nullptr, 0.0},
    {"EmptyIsNoReading", Cycle::Celsius, "", {}, nullptr, std::nullopt},
    // As a Chinese input method types it: the number she meant, and a refusal quoting what she typed.
    {"FullWidth", Cycle::Celsius, "３６．４５", {}, nullptr, 36.45},
    {"IdeographicFullStop", Cycle::Celsius, "36。7", {}, nullptr, 36.7},
    {"CommaAsThePoint", Cycle::Celsius, "36,7", {}, nullptr, 36.7},
    {"FullWidthComma", Cycle::Celsius, "３６，７", {}, nullptr, 36.7},
    {"FullWidthOutOfRange", Cycle::Celsius, "３６５", {}, &kOutOfRange, 36.5},
    {"FahrenheitWithACommaAskedAbout", Cycle::Celsius, "97,7", false, &kFahrenheitInCelsius, 36.5},
    {"ThousandsAreNoTemperature", Cycle::Celsius, "3,650", {}, &kNotANumber, 36.5},
};

class TypedTemperature : public ::testing::TestWithParam<Typed> { };

} // namespace

TEST_P(TypedTemperature, IsStoredRefusedOrAskedAbout)
{
    const Typed& t = GetParam();
    ProgramFolder folder;
    const qint64 celsius = folder.addCycle(QDate(2026, 10, 8), 28, QStringLiteral("摄氏"),
                                           {{36.4}, {36.5}, {36.3}, {36.6}});
    const qint64 fahrenheit = folder.addCycle(QDate(2026, 11, 5), 28, QStringLiteral("华氏"),
                                              {{97.5}, {97.7}, {97.4}, {97.6}});
    ScriptedDialogs dialogs;
    if (t.answer)
        dialogs.answer(*t.answer);
    auto w = startProgram(folder);
    if (t.cycle == Cycle::Fahrenheit)
        clickCell(DBGrid1(*w), 1, 0);

    DbGrid* grid = DBGrid2(*w);
    clickCell(grid, 1, kTemperature);
    grid->showEditor();
    ASSERT_TRUE(grid->isEditing());
    QTest::keyClick(grid->editor(), Qt::Key_Backspace); // the cell's text was selected
    typeKeys(grid, QString::fromUtf8(t.text));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const bool refused = t.shown != nullptr && !t.answer.value_or(false);
    if (!refused)
        press(Button4(*w));

    const QString typed = QString::fromUtf8(t.text);
    if (t.shown == nullptr) {
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    } else {
        ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.shown()[0].kind, t.answer ? Kind::Confirm : Kind::Message);
        EXPECT_EQ(dialogs.shown()[0].text, t.shown->arg(typed));
    }
    if (refused) {
        // The cell keeps the text to be corrected, as with a text that is no number.
        ASSERT_TRUE(grid->isEditing());
        EXPECT_EQ(grid->editor()->text(), typed);
    }
    Stored stored(folder);
    auto days = stored.days(t.cycle == Cycle::Celsius ? celsius : fahrenheit);
    days->moveTo(1);
    const Field value = days->fieldByName(QStringLiteral("体温"));
    if (t.stored)
        EXPECT_EQ(value.asFloat(), *t.stored);
    else
        EXPECT_TRUE(value.isNull());
}

INSTANTIATE_TEST_SUITE_P(Table, TypedTemperature, ::testing::ValuesIn(kTyped),
                         [](const ::testing::TestParamInfo<Typed>& p) { return std::string(p.param.name); });

// The morning's reading as a Chinese input method gives it, committed while the cell is current
// and no editor is open yet: stored and drawn, not lost.
TEST(TypedTemperature, AReadingCommittedByAnInputMethodIsStoredAndDrawn)
{
    ProgramFolder folder;
    const qint64 cycle = folder.addCycle(QDate(2026, 10, 8), 28, QStringLiteral("摄氏"), {{36.4}, {}, {36.3}});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    DbGrid* grid = DBGrid2(*w);
    clickCell(grid, 1, kTemperature);
    ASSERT_FALSE(grid->isEditing());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("３６．７５"));
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    ASSERT_TRUE(grid->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    Stored stored(folder);
    auto days = stored.days(cycle);
    days->moveTo(1);
    EXPECT_EQ(days->fieldByName(QStringLiteral("体温")).asFloat(), 36.75);
    EXPECT_EQ(Series1(*w).count(), 3) << "drawn with the other two";
}

TEST(TypedTemperature, AStoredValueOutOfTheRangesStillOpensAndDraws)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2026, 10, 8), 28, QStringLiteral("旧数据"), {{36.4}, {150.0}, {36.3}});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    EXPECT_EQ(Series1(*w).count(), 3);
    EXPECT_TRUE(dialogs.shown().empty());
}
