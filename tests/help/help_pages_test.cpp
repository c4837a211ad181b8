// What the guide's pages say about the program, checked against the program itself.
#include "analysis/temperature_shift.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString page(const char* name)
{
    QFile file(QDir(QStringLiteral(KORIMO_HELP_SOURCES)).filePath(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString withoutTags(QString html)
{
    return html.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).simplified();
}

// The cells of one row of a table, the row found by its class.
QStringList rowCells(const QString& table, const QString& rowClass)
{
    const QRegularExpression row(QStringLiteral("<tr class=\"%1\">(.*?)</tr>").arg(rowClass),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = row.match(table);
    QStringList cells;
    if (!m.hasMatch())
        return cells;
    const QRegularExpression cell(QStringLiteral("<td>(.*?)</td>"));
    for (auto it = cell.globalMatch(m.captured(1)); it.hasNext();)
        cells << withoutTags(it.next().captured(1));
    return cells;
}

} // namespace

TEST(AnalysisHelp, DescribesTheWindowTheRuleTheExportsAndTheImport)
{
    const QString text = withoutTags(page("analysis.html"));
    ASSERT_FALSE(text.isEmpty()) << "no analysis.html";
    for (const char* words : {"周期分析", "覆盖线", "升温日", "排卵日(估计)", "高温期天数", "未检出",
                              "在曲线上显示覆盖线", "导出CSV", "导出PDF", "导入CSV", "0.20", "°F"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;
}

// Every worked example of the page is a table of days and readings followed by what the rule
// finds in it; the program's own rule must find the same.
TEST(AnalysisHelp, EveryWorkedExampleIsWhatTheProgramFinds)
{
    const QString html = page("analysis.html");
    const QRegularExpression example(
        QStringLiteral("<table class=\"example\"[^>]*>(.*?)</table>\\s*<p class=\"result\">(.*?)</p>"),
        QRegularExpression::DotMatchesEverythingOption);
    int examples = 0;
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
        EXPECT_EQ(coverline.captured(1), QString::number(found.shift->coverline, 'f', 2)) << "example " << examples + 1;
        EXPECT_EQ(confirmed.captured(1).toInt(), found.shift->confirmingDay) << "example " << examples + 1;
    }
    EXPECT_GE(examples, 1);
}
