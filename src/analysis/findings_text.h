#pragma once

#include "analysis/cycle_analysis.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace korimo::analysis {

// What the program finds in a cycle, as the columns of the analysis window and the CSV export show
// it (and the report's overview may), after the cycle's own 起始日期, 天数 and 说明:
// 升温日, 覆盖线, 排卵日(估计), 高温期天数, 双相, 温差, 易孕期(估计), 易孕期同房, 不计体温, 提示.
QStringList findingColumns();

// The cells of those columns, `date` writing a date (days since 1899-12-30) as the place wants it:
//   升温日        "15", or "未检出" without a shift (as 覆盖线, 排卵日(估计) and 高温期天数)
//   覆盖线        "36.40"
//   排卵日(估计)  the day before the first higher day
//   高温期天数    "14"; a running cycle's so far, "9(进行中)"
//   双相          "双相", "未见双相" or "—" (phasesText)
//   温差          "0.42 °C" (two decimals, the cycle's unit), "—" without a shift
//   易孕期(估计)  "第9至15天", predicted "第10至16天（按以往周期估计）", or why there is none
//   易孕期同房    "2次", "—" without a window
//   不计体温      "第5、6天", empty when no reading is marked
//   提示          the notes, joined by "；"
QStringList findingCells(const CycleAnalysis& cycle, const std::function<QString(double)>& date);

QString notFound(); // "未检出"

// 天数 as the window shows it: "28"; a running cycle's "28(进行中)", or "(进行中)" without one.
QString cycleLengthText(std::optional<int> days, const CycleAnalysis& cycle);

QString highPhaseText(const CycleAnalysis& cycle);
QString differenceText(const CycleAnalysis& cycle);
QString fertileWindowText(const CycleAnalysis& cycle);
QString disturbedDaysText(const CycleAnalysis& cycle);
// "易孕期同房 2 次", for a line of text; empty without a window.
QString intercourseInWindowText(const CycleAnalysis& cycle);

} // namespace korimo::analysis
