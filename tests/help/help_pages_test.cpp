// What the guide's pages say about the program, checked against the program itself.
#include "analysis/cycle_analysis.h"
#include "analysis/cycle_state.h"
#include "analysis/temperature_shift.h"
#include "core/disturbed_reading.h"
#include "data/values.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString page(const char* name)
{
    // A missing page reads as empty, which each test asserts against.
    QFile file(QDir(QStringLiteral(KORIMO_HELP_SOURCES)).filePath(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString withoutTags(QString html)
{
    // simplified() collapses white space, so a phrase broken across source lines still matches
    // with one blank.
    return html.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).simplified();
}

// The cells of the rows of a class in a table (or in several, one after the other), in order.
QStringList rowCells(const QString& table, const QString& rowClass)
{
    // Non-greedy with dot matching newlines, each match stops at its own </tr> even across lines.
    // Rows of the class in several tables are joined in document order.
    const QRegularExpression row(QStringLiteral("<tr class=\"%1\">(.*?)</tr>").arg(rowClass),
                                 QRegularExpression::DotMatchesEverythingOption);
    // Without the dot-all option, a cell must open and close on one line to be found.
    const QRegularExpression cell(QStringLiteral("<td>(.*?)</td>"));
    QStringList cells;
    for (auto rows = row.globalMatch(table); rows.hasNext();) {
        const QString found = rows.next().captured(1);
        for (auto it = cell.globalMatch(found); it.hasNext();)
            cells << withoutTags(it.next().captured(1));
    }
    return cells;
}

// The first capture of a pattern in a text; empty when it does not match.
QString captured(const QString& text, const QString& pattern, int n = 1)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    // A pattern that misses gives an empty string, which toInt() turns into 0.
    return m.hasMatch() ? m.captured(n) : QString();
}

} // namespace

TEST(AnalysisHelp, DescribesTheWindowTheRuleTheExportsAndTheImport)
{
    const QString text = withoutTags(page("analysis.html"));
    ASSERT_FALSE(text.isEmpty()) << "no analysis.html";
    // The page must use the program's own names for the window, its figures and its commands, as
    // well as the 0.20 threshold and °F.
    for (const char* words : {"周期分析", "覆盖线", "升温日", "排卵日(估计)", "高温期天数", "未检出",
                              "在曲线上显示分析", "导出CSV", "导出PDF", "导入CSV", "0.20", "°F"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;
}

// Every worked example of the page is a table of days and readings followed by what the rule
// finds in it; the program's own rule must find the same.
TEST(AnalysisHelp, EveryWorkedExampleIsWhatTheProgramFinds)
{
    const QString html = page("analysis.html");
    // An example is a table of class "example" followed, after white space only, by its result
    // paragraph.
    const QRegularExpression example(
        QStringLiteral("<table class=\"example\"[^>]*>(.*?)</table>\\s*<p class=\"result\">(.*?)</p>"),
        QRegularExpression::DotMatchesEverythingOption);
    int examples = 0;
    // examples is counted in the loop step, so the messages inside number the examples from 1.
    for (auto it = example.globalMatch(html); it.hasNext(); ++examples) {
        const QRegularExpressionMatch m = it.next();
        const QStringList days = rowCells(m.captured(1), QStringLiteral("day"));
        const QStringList readings = rowCells(m.captured(1), QStringLiteral("reading"));
        ASSERT_EQ(days.size(), readings.size()) << "example " << examples + 1;
        ASSERT_GE(days.size(), 10) << "example " << examples + 1;
        korimo::analysis::CycleDays cycle;
        cycle.days = static_cast<int>(days.size());
        for (qsizetype i = 0; i < days.size(); ++i)
            cycle.readings.push_back({days[i].toInt(), readings[i].toDouble()});
        const korimo::analysis::ShiftAnalysis found = korimo::analysis::findTemperatureShift(cycle);
        ASSERT_TRUE(found.shift.has_value()) << "example " << examples + 1;

        const QString result = withoutTags(m.captured(2));
        const QRegularExpressionMatch day = QRegularExpression(QStringLiteral("升温日为第 (\\d+) 天")).match(result);
        const QRegularExpressionMatch coverline =
            QRegularExpression(QStringLiteral("覆盖线为 (\\d+\\.\\d\\d)")).match(result);
        const QRegularExpressionMatch confirmed = QRegularExpression(QStringLiteral("第 (\\d+) 天确认")).match(result);
        ASSERT_TRUE(day.hasMatch() && coverline.hasMatch() && confirmed.hasMatch()) << result.toStdString();
        EXPECT_EQ(day.captured(1).toInt(), found.shift->firstHigherDay) << "example " << examples + 1;
        // The coverline is compared as text with two decimals, so 36.55 must be written "36.55".
        EXPECT_EQ(coverline.captured(1), QString::number(found.shift->coverline, 'f', 2)) << "example " << examples + 1;
        EXPECT_EQ(confirmed.captured(1).toInt(), found.shift->confirmingDay) << "example " << examples + 1;
    }
    EXPECT_GE(examples, 1);
}

TEST(ReadingHelp, ReadsTheChartAndSaysThatNoEstimateIsContraception)
{
    const QString text = withoutTags(page("reading.html"));
    ASSERT_FALSE(text.isEmpty()) << "no reading.html";
    for (const char* words :
         {"在曲线上显示分析", "覆盖线", "升温日", "排卵日(估计)", "易孕期(估计)", "易孕期同房", "估计下次月经",
          "标记为不计", "Ctrl+D", "空心点", "双相", "未见双相", "高温期天数", "温差", "局限", "不是避孕方法"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;
    // The program's own words: the mark, the notes and the reason for no prediction.
    EXPECT_TRUE(text.contains(korimo::disturbedMark()));
    EXPECT_TRUE(text.contains(korimo::analysis::shortHighPhaseNote()));
    EXPECT_TRUE(text.contains(korimo::analysis::pregnancyNote()));
    EXPECT_TRUE(text.contains(korimo::analysis::smallDifferenceNote(korimo::TemperatureUnit::Celsius)));
    EXPECT_TRUE(text.contains(korimo::analysis::smallDifferenceNote(korimo::TemperatureUnit::Fahrenheit)));
    EXPECT_TRUE(text.contains(korimo::analysis::tooFewCyclesForAWindow()));
}

// The page's worked example: a cycle of days, readings, remarks and intercourse, followed by what
// the program finds in it, every figure of which the program must find the same.
TEST(ReadingHelp, TheWorkedExampleIsWhatTheProgramFinds)
{
    using namespace korimo::analysis;
    const QString html = page("reading.html");
    // (?s) makes "." match newlines inside the chart example.
    const QString table = captured(html, QStringLiteral("(?s)<div class=\"chart-example\">(.*?)</div>"));
    const QString intro = withoutTags(
        captured(html, QStringLiteral("(?s)<h2><a name=\"example\"></a>.*?<p>(.*?)</p>")));
    const QString found = withoutTags(captured(html, QStringLiteral("(?s)<p class=\"findings\">(.*?)</p>")));
    const QString state = withoutTags(captured(html, QStringLiteral("(?s)<p class=\"state\">(.*?)</p>")));
    ASSERT_FALSE(table.isEmpty() || found.isEmpty() || state.isEmpty());

    const QStringList days = rowCells(table, QStringLiteral("day"));
    const QStringList readings = rowCells(table, QStringLiteral("reading"));
    const QStringList remarks = rowCells(table, QStringLiteral("remark"));
    const QStringList intercourse = rowCells(table, QStringLiteral("intercourse"));
    ASSERT_EQ(readings.size(), days.size());
    ASSERT_EQ(remarks.size(), days.size());
    ASSERT_EQ(intercourse.size(), days.size());
    const QRegularExpressionMatch start =
        QRegularExpression(QStringLiteral("从 (\\d+) 年 (\\d+) 月 (\\d+) 日开始、天数为 (\\d+)")).match(intro);
    ASSERT_TRUE(start.hasMatch()) << intro.toStdString();
    CycleDays cycle;
    cycle.startDate = korimo::toDateTimeValue(
        QDate(start.captured(1).toInt(), start.captured(2).toInt(), start.captured(3).toInt()));
    cycle.days = start.captured(4).toInt();
    ASSERT_EQ(cycle.days, days.size());
    for (qsizetype i = 0; i < days.size(); ++i)
        cycle.readings.push_back({days[i].toInt(), readings[i].toDouble(), korimo::isDisturbed(remarks[i]),
                                  intercourse[i] == QStringLiteral("★")});
    // The cycle is analysed as the only one in the file, with a date 400 days after its start as
    // the second argument.
    const FileAnalysis analysis = analyseCycles(std::vector<CycleDays>{cycle}, cycle.startDate + 400);
    const CycleAnalysis& a = analysis.cycles[0];
    ASSERT_TRUE(a.shift.has_value());
    ASSERT_TRUE(a.fertileWindow.has_value());
    const QString day = QStringLiteral("(\\d+)");
    EXPECT_EQ(captured(found, QStringLiteral("升温日为第 ") + day + QStringLiteral(" 天")).toInt(),
              a.shift->firstHigherDay);
    EXPECT_EQ(captured(found, QStringLiteral("覆盖线为 (\\d+\\.\\d\\d)")), QString::number(a.shift->coverline, 'f', 2));
    EXPECT_EQ(captured(found, QStringLiteral("排卵日\\(估计\\)为第 ") + day + QStringLiteral(" 天")).toInt(),
              a.fertileWindow->ovulationDay);
    // The date in full-width parentheses must match the program's own month-day text.
    EXPECT_EQ(captured(found, QStringLiteral("排卵日\\(估计\\)为第 \\d+ 天（(\\d+月\\d+日)）")),
              monthDayText(a.shift->ovulationDate));
    EXPECT_EQ(captured(found, QStringLiteral("易孕期为第 ") + day + QStringLiteral(" 至")).toInt(),
              a.fertileWindow->firstDay);
    EXPECT_EQ(captured(found, QStringLiteral("易孕期为第 \\d+ 至 ") + day + QStringLiteral(" 天")).toInt(),
              a.fertileWindow->lastDay);
    EXPECT_EQ(captured(found, QStringLiteral("（(\\d+月\\d+日)至")), monthDayText(a.fertileWindow->firstDate));
    EXPECT_EQ(captured(found, QStringLiteral("易孕期同房 ") + day + QStringLiteral(" 次")).toInt(),
              a.fertileWindow->intercourseDays);
    EXPECT_EQ(captured(found, QStringLiteral("高温期天数为 ") + day + QStringLiteral(" 天")).toInt(),
              a.figures.highPhaseDays.value_or(-1));
    EXPECT_TRUE(found.contains(QStringLiteral("，") + phasesText(a.figures.phases) + QStringLiteral("。")));
    ASSERT_TRUE(a.figures.differenceHundredths.has_value());
    // The difference is held in hundredths, so 35 must be written "0.35".
    EXPECT_EQ(captured(found, QStringLiteral("温差为 (\\d+\\.\\d\\d) °C")),
              QString::number(static_cast<double>(*a.figures.differenceHundredths) / 100.0, 'f', 2));
    // The page says there are no notes, and the program must give none.
    EXPECT_TRUE(found.contains(QStringLiteral("没有提示")));
    EXPECT_TRUE(a.figures.notes.isEmpty());
    // After tag removal and white-space folding, the state paragraph must equal the program's
    // state line word for word.
    EXPECT_EQ(state, cycleStateLine(a));

    // What it says of the reading left out: without the mark no shift is found.
    const int marked = captured(found, QStringLiteral("不标记第 ") + day + QStringLiteral(" 天时未检出升温")).toInt();
    // Exactly the day the page names must be the one left out.
    ASSERT_EQ(a.disturbedDays, std::vector<int>{marked});
    // With every mark cleared, the same readings must show no shift, as the page says.
    for (DayReading& d : cycle.readings)
        d.disturbed = false;
    EXPECT_FALSE(findTemperatureShift(cycle).shift.has_value());
}

namespace {

// The texts in <code> of one section of a page: from its anchor to the next heading.
QStringList codesOfSection(const QString& html, const QString& anchor)
{
    // A section runs from its anchor to the next <h2. A section with no heading after it gives no
    // text, and then the count assertion fails.
    const QString section = captured(html, QStringLiteral("(?s)<a name=\"%1\"></a>(.*?)<h2").arg(anchor));
    QStringList codes;
    // The code texts are taken as written, with no tag removal or entity decoding.
    const QRegularExpression code(QStringLiteral("<code>(.*?)</code>"));
    for (auto it = code.globalMatch(section); it.hasNext();)
        codes << it.next().captured(1);
    return codes;
}

} // namespace

// Every way of writing a start date that the guide shows is taken, as the same day; the one it
// shows as no date is refused.
TEST(CyclesHelp, EveryDateTheGuideShowsIsTheDayItMeans)
{
    const QStringList dates = codesOfSection(page("cycles.html"), QStringLiteral("date"));
    ASSERT_GE(dates.size(), 7) << dates.join(u' ').toStdString();
    for (const QString& text : dates) {
        double value = 0;
        const bool taken = korimo::parseDate(text, &value);
        // The guide shows 2026年2月30日 as no date. Every other example must be 2026-12-09.
        if (text == QStringLiteral("2026年2月30日")) {
            EXPECT_FALSE(taken) << text.toStdString();
        } else {
            EXPECT_TRUE(taken) << text.toStdString();
            EXPECT_EQ(korimo::toDate(value), QDate(2026, 12, 9)) << text.toStdString();
        }
    }
}

// The readings the guide shows are taken, those it says are not are refused.
TEST(RecordsHelp, EveryTemperatureTheGuideShowsIsReadAsItSays)
{
    const QStringList readings = codesOfSection(page("records.html"), QStringLiteral("temperature"));
    ASSERT_GE(readings.size(), 6) << readings.join(u' ').toStdString();
    for (const QString& text : readings) {
        double value = 0;
        const bool taken = korimo::parseFloat(text, &value);
        // Only "3,650" and "36.4.5" must be refused; the values of the texts taken are not checked
        // here.
        EXPECT_EQ(taken, text != QStringLiteral("3,650") && text != QStringLiteral("36.4.5")) << text.toStdString();
    }
}
