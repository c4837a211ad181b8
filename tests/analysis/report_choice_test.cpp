/*
 * Checks which cycle records a report covers, returned as indices into the file's list: all of
 * them by default, the selected ids kept in file order with unknown ids dropped, or those whose
 * start date lies in a period. A period includes both ends, accepts its ends in either order, and
 * a start with a time of day counts on its date.
 */
#include "analysis/report_choice.h"
#include "data/values.h"

#include <gtest/gtest.h>

namespace {

using namespace korimo;
using namespace korimo::analysis;
using Scope = ReportCycles::Scope;

// Every record gets 28 days; with no start, startDate stays unset, as for id 7 below.
CycleRecord cycle(std::int64_t id, std::optional<QDate> start)
{
    CycleRecord c;
    c.id = id;
    if (start)
        c.startDate = toDateTimeValue(*start);
    c.days = 28;
    return c;
}

TEST(ReportCycles, AReportHoldsAllTheSelectedOrThoseStartingInThePeriod)
{
    // As the file lists them: by 起始日期, one without it first.
    const std::vector<CycleRecord> file = {cycle(7, std::nullopt), cycle(3, QDate(2024, 1, 1)),
                                           cycle(5, QDate(2024, 1, 29)), cycle(4, QDate(2024, 2, 26)),
                                           cycle(9, QDate(2024, 3, 25))};
    struct Case {
        const char* what;
        ReportCycles which;
        // Positions in the file vector, not cycle ids.
        std::vector<std::size_t> chosen;
    };
    // The record without a start appears only under "all".
    const Case cases[] = {
        {"all", {}, {0, 1, 2, 3, 4}},
        {"selected, in the file's order", {Scope::Selected, {9, 3}}, {1, 4}},
        {"selected, one no longer there", {Scope::Selected, {5, 42}}, {2}},
        {"a period, both ends included", {Scope::Period, {}, QDate(2024, 1, 29), QDate(2024, 2, 26)}, {2, 3}},
        {"a period given backwards", {Scope::Period, {}, QDate(2024, 2, 26), QDate(2024, 1, 29)}, {2, 3}},
        {"a period of one day", {Scope::Period, {}, QDate(2024, 3, 25), QDate(2024, 3, 25)}, {4}},
        {"a period with no start in it", {Scope::Period, {}, QDate(2024, 1, 2), QDate(2024, 1, 28)}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportedCycles(file, c.which), c.chosen) << c.what;
}

// A 起始日期 typed with a time of day still falls on its day.
TEST(ReportCycles, AStartWithATimeOfDayFallsOnItsDay)
{
    // Placed on the period's last day, so the added time must not push it out.
    CycleRecord late = cycle(1, QDate(2024, 2, 26));
    *late.startDate += 0.75; // 18:00
    const std::vector<CycleRecord> file = {late};
    EXPECT_EQ(reportedCycles(file, {Scope::Period, {}, QDate(2024, 2, 1), QDate(2024, 2, 26)}),
              std::vector<std::size_t>{0});
}

} // namespace
