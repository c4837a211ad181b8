/*
 * Builds the data for the report's opening overview from a file's analysed cycles. It produces one
 * table row per chosen cycle, the statistics of just those cycles, a key to the chart samples and
 * three explanatory notes. overviewLayout is the entry point: it calls overviewRow for each chosen
 * index and reportStatistics for the statistics, and the result goes to layOutOverview for paging.
 * kColumns supplies both the titles and the widths, so overviewColumns and the table header list
 * the same columns in the same order.
 */
#include "analysis/report_overview.h"

#include "analysis/cycle_report.h"
#include "analysis/findings_text.h"
#include "data/values.h"

#include <algorithm>
#include <map>

namespace korimo::analysis {
namespace {

// Grey used only for the smaller method text among the notes.
const QColor kExplanationColour(80, 80, 80);

// The overview table's columns with their widths in millimetres; 提示 takes what they leave.
struct OverviewColumn {
    const char16_t* title;
    double width;
};
// A width of 0 marks the one column that takes whatever width the others leave; overviewLayout
// left-aligns that column and centres every sized one.
constexpr OverviewColumn kColumns[] = {
    {u"起始日期", 22},   {u"天数", 20}, {u"升温日", 14}, {u"覆盖线", 16},     {u"排卵日(估计)", 26},
    {u"高温期天数", 22}, {u"温差", 19}, {u"双相", 17},   {u"易孕期同房", 22}, {u"提示", 0},
};

} // namespace

QStringList overviewColumns()
{
    QStringList titles;
    for (const OverviewColumn& c : kColumns)
        titles << QString::fromUtf16(c.title);
    return titles;
}

QStringList overviewRow(const CycleRecord& cycle, const CycleAnalysis& analysis)
{
    // Without a 起始日期 there is no calendar day to count from.
    const auto date = [&cycle](double d) { return cycle.startDate ? dateText(d) : QString(); };
    // Cells are looked up by column name rather than position, so findingColumns may order its
    // columns differently from this table; a name it does not produce gives an empty cell through
    // map::operator[].
    std::map<QString, QString> found;
    const QStringList names = findingColumns();
    const QStringList cells = findingCells(analysis, date);
    for (qsizetype i = 0; i < names.size(); ++i)
        found[names[i]] = cells[i];
    // 提示 joins the analysis's own notes and the list of disturbed days with '；', and stays empty
    // when there are neither.
    QStringList notes = analysis.figures.notes;
    if (!analysis.disturbedDays.empty())
        notes << QStringLiteral("不计体温") + disturbedDaysText(analysis);
    // Ten cells in kColumns order; a cycle without a start date gets an empty 起始日期 cell, and its
    // finding dates are empty too through the date lambda.
    return {cycle.startDate ? dateText(*cycle.startDate) : QString(),
            cycleLengthText(cycle.days, analysis),
            found[QStringLiteral("升温日")],
            found[QStringLiteral("覆盖线")],
            found[QStringLiteral("排卵日(估计)")],
            found[QStringLiteral("高温期天数")],
            found[QStringLiteral("温差")],
            found[QStringLiteral("双相")],
            found[QStringLiteral("易孕期同房")],
            notes.join(u'；')};
}

// Each chosen cycle becomes a summary of its start, its last day, its days after the shift when a
// shift was found, and whether it is still running.
CycleStatistics reportStatistics(const FileAnalysis& analysis, std::span<const std::size_t> chosen)
{
    std::vector<CycleSummary> summaries;
    summaries.reserve(chosen.size());
    // Set when any chosen cycle is the file's latest; the expected start from cycleStatistics is
    // always replaced, by the file's own value or by none.
    bool latest = false;
    for (const std::size_t i : chosen) {
        const CycleAnalysis& a = analysis.cycles[i];
        // lastDay is an ended cycle's 天数; a running cycle's length is not read.
        summaries.push_back(
            {a.startDate, a.lastDay, a.shift ? std::optional<int>(a.shift->daysAfterShift) : std::nullopt, a.running});
        latest = latest || a.latest;
    }
    CycleStatistics s = cycleStatistics(summaries);
    s.expectedNextStart = latest ? analysis.statistics.expectedNextStart : std::nullopt;
    return s;
}

QString chartLegend()
{
    return QStringLiteral("图例：红线为每天的体温，读数标在点的上方或下方（放不下的读数见体温表）；▲为月经，★为同房；"
                          "紫色虚线为覆盖线，紫色点线为升温日；浅绿色带为易孕期(估计)，斜线带为按以往周期估计的易孕期；"
                          "空心圆点为标有“【不计】”的体温，判定时不计。");
}

QString methodText()
{
    return QStringLiteral(
        "判定方法：体温先取到最近的0.05 °C（华氏取0.1 °F），正好一半时进位。高于前六个体温的一天为升温日，"
        "这六个体温中最高的为覆盖线。从升温日算起第三个体温高出覆盖线至少0.20 °C（0.40 °F）时确认升温；"
        "高出不足时，第四个体温高于覆盖线也可确认；或者其间有一个体温不高于覆盖线，略去不计，再往后一个须高出"
        "至少0.20 °C（0.40 °F）。标有“【不计】”的体温不参与判定。排卵日(估计)为升温日的前一天。"
        "表中和图上的体温是记录的原值。");
}

OverviewLayout overviewLayout(std::span<const CycleRecord> cycles, const FileAnalysis& analysis,
                              std::span<const std::size_t> chosen)
{
    OverviewLayout o;
    o.heading = QStringLiteral("周期概览：本报告共%1个周期").arg(chosen.size());
    for (const OverviewColumn& c : kColumns)
        o.table.columns.push_back({QString::fromUtf16(c.title), c.width,
                                   c.width == 0 ? Qt::Alignment(Qt::AlignLeft) : Qt::Alignment(Qt::AlignHCenter)});
    o.table.rows.reserve(chosen.size());
    for (const std::size_t i : chosen)
        o.table.rows.push_back(overviewRow(cycles[i], analysis.cycles[i]));
    o.table.noRows = QStringLiteral("没有周期");

    // Worked out the same way as in reportStatistics, so statisticsLines is told to mention the
    // expected start exactly when it was kept.
    const bool latest = std::any_of(chosen.begin(), chosen.end(),
                                    [&](std::size_t i) { return analysis.cycles[i].latest; });
    const QStringList statistics = statisticsLines(reportStatistics(analysis, chosen), latest);
    // The first line carries the seven-character label and 5 mm of space above it; each later line
    // starts with seven full-width spaces instead, so every statistic lines up under the first.
    for (qsizetype i = 0; i < statistics.size(); ++i)
        o.statistics.push_back(
            {(i == 0 ? QStringLiteral("本报告的周期　") : QStringLiteral("　　　　　　　")) + statistics[i],
             report::font(10), Qt::black, i == 0 ? 5.0 : 0.0, true});
    o.legendTitle = QStringLiteral("图例（各周期的体温曲线图）");
    o.legend = {{ChartSample::Reading, QStringLiteral("每天的体温，读数标在点旁")},
                {ChartSample::HollowReading, QStringLiteral("标有【不计】的体温")},
                {ChartSample::Menstruation, QStringLiteral("月经")},
                {ChartSample::Intercourse, QStringLiteral("同房")},
                {ChartSample::Coverline, QStringLiteral("覆盖线")},
                {ChartSample::FirstHigherDay, QStringLiteral("升温日")},
                {ChartSample::FertileWindow, QStringLiteral("易孕期(估计)")},
                {ChartSample::PredictedWindow, QStringLiteral("易孕期(估计)，按以往周期预测")}};
    // Every note is required, so ParagraphFlow runs it on to the next page rather than dropping
    // it.
    o.notes.push_back(
        {QStringLiteral("高温期天数：已结束的周期从升温日到最后一天的天数，进行中的周期为到今天为止的天数。"
                        "温差：高温期体温的平均值减去升温日前六个体温的平均值。"
                        "标有【不计】的体温（备注以“【不计】”开头）判定时不计。"
                        "图上放不下的读数不标出，见各周期的体温表。"),
         report::font(9), Qt::black, 2, true});
    o.notes.push_back({methodText(), report::font(8.5), kExplanationColour, 1.5, true});
    o.notes.push_back({QStringLiteral("排卵日和易孕期都是根据体温曲线的估计，不能作为避孕的方法。"), report::font(9),
                       Qt::black, 1.5, true});
    return o;
}

} // namespace korimo::analysis
