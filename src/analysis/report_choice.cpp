/*
 * Decides which cycles a PDF report holds. askReportCycles offers the three scopes in a dialog and
 * returns a ReportCycles. reportedCycles picks the matching records, and cyclesIn counts them from
 * the store. Period checks compare calendar days through inPeriod, so the two ends may come in
 * either order and a time of day on a 起始日期 is ignored.
 */
#include "analysis/report_choice.h"

#include "data/values.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <algorithm>

namespace korimo::analysis {
namespace {

// Whether a 起始日期 falls in the period, its last day included whatever the time of day.
bool inPeriod(double startDate, const QDate& from, const QDate& to)
{
    // The ends are sorted first: from 3月10日 to 3月1日 still covers the first ten days of March.
    const QDate first = std::min(from, to);
    const QDate last = std::max(from, to);
    const QDate day = toDate(startDate);
    return day >= first && day <= last;
}

} // namespace

std::vector<std::size_t> reportedCycles(std::span<const CycleRecord> cycles, const ReportCycles& which)
{
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const CycleRecord& c = cycles[i];
        bool in = true;
        // All keeps every record; a selected 编号 that no record has matches nothing; Period needs a
        // 起始日期.
        if (which.scope == ReportCycles::Scope::Selected)
            in = std::find(which.ids.begin(), which.ids.end(), c.id) != which.ids.end();
        else if (which.scope == ReportCycles::Scope::Period)
            in = c.startDate && inPeriod(*c.startDate, which.from, which.to);
        if (in)
            chosen.push_back(i);
    }
    return chosen;
}

int cyclesIn(Connection& connection, const ReportCycles& which)
{
    CycleStore store(connection);
    switch (which.scope) {
    case ReportCycles::Scope::All: return store.cycleCount();
    case ReportCycles::Scope::Selected: {
        const std::vector<CycleRecord> cycles = store.cycles();
        return static_cast<int>(reportedCycles(cycles, which).size());
    }
    case ReportCycles::Scope::Period: {
        const std::vector<double> starts = store.startDates();
        return static_cast<int>(
            std::count_if(starts.begin(), starts.end(), [&](double d) { return inPeriod(d, which.from, which.to); }));
    }
    }
    // Reached only with a value outside the three scopes.
    return 0;
}

std::optional<ReportCycles> askReportCycles(QWidget* parent, Connection& connection,
                                            std::span<const std::int64_t> selected)
{
    CycleStore store(connection);
    const std::vector<double> starts = store.startDates();
    // A file without start dates proposes today as both ends of the period.
    QDate first = platform::today();
    QDate last = first;
    if (!starts.empty()) {
        const auto [lowest, highest] = std::minmax_element(starts.begin(), starts.end());
        first = toDate(*lowest);
        last = toDate(*highest);
    }
    const std::vector<platform::Choice> ways = {
        {QStringLiteral("全部周期（%1个）(&A)").arg(store.cycleCount()), true, false},
        {selected.empty() ? QStringLiteral("周期分析表中选中的周期（未选中）(&S)")
                          : QStringLiteral("周期分析表中选中的周期（%1个）(&S)").arg(selected.size()),
         !selected.empty(), false},
        {QStringLiteral("起始日期在以下时间段内的周期(&P)："), true, true},
    };
    // Choice 0, all cycles, is proposed; the period's chosen ends come back in way->from and
    // way->to.
    const std::optional<platform::Chosen> way = platform::dialogs().askChoice(
        parent, QStringLiteral("导出PDF：报告包括哪些周期？"), ways, 0, first, last);
    if (!way)
        return std::nullopt;
    switch (way->index) {
    case 1: return ReportCycles{ReportCycles::Scope::Selected, {selected.begin(), selected.end()}};
    case 2: return ReportCycles{ReportCycles::Scope::Period, {}, way->from, way->to};
    // Index 0, and any index other than 1 or 2, gives all cycles.
    default: return ReportCycles{};
    }
}

} // namespace korimo::analysis
