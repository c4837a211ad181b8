#pragma once

#include "analysis/cycle_records.h"
#include "analysis/cycle_state.h"
#include "chart/chart.h"

namespace korimo::analysis {

// The coverline of a shift as the chart shows it: a dashed line at its value labelled
// "覆盖线 36.40" (two decimals), and a line at the first higher day.
ChartOverlay coverlineOverlay(const TemperatureShift& shift);
// "36.40": the coverline with two decimals, as the analysis window and the report show it.
QString coverlineText(const TemperatureShift& shift);

// The coverline of the curve a chart shows, found by the temperature rule on the line's points
// (X the day, Y the reading); empty when the rule finds no shift in them. Taken from the chart
// rather than from the database, so that the lines always belong to the curve drawn, also when
// readings were edited since.
ChartOverlay coverlineOverlayOf(const Chart& chart);

// Everything the program finds in a cycle, as its chart shows it beside the curve (the main window
// with the analysis shown, the report): the coverline and the line of the first higher day when a
// shift is found, the fertile window as a band labelled "易孕期(估计)" (hatched when it is
// predicted from her history), the estimated ovulation and the expected next start as labelled
// lines, and the readings marked as disturbed as hollow points.
ChartOverlay findingsOverlay(const ChartFindings& findings);

// Draws a cycle into a chart of its own the way the draw command draws the current cycle: the
// axes fitted to its readings, the line through the readings above 0, the menstruation and
// intercourse markers, and what the analysis finds in it (findingsOverlay).
void drawCycle(Chart& chart, const CycleRecord& cycle, const CycleAnalysis& analysis);

} // namespace korimo::analysis
