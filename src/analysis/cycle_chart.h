#pragma once

#include "analysis/cycle_records.h"
#include "analysis/cycle_state.h"
#include "chart/chart.h"

namespace korimo::analysis {

// "36.40": the coverline with two decimals, as the analysis window and the report show it.
QString coverlineText(const TemperatureShift& shift);

// Everything the program finds in a cycle, as its chart shows it beside the curve (the main window
// with the analysis shown, the report): the coverline and the line of the first higher day when a
// shift is found, the fertile window as a band labelled "易孕期(估计)" (hatched when it is
// predicted from her history), the estimated ovulation and the expected next start as labelled
// lines, and the readings marked as disturbed as hollow points.
ChartOverlay findingsOverlay(const ChartFindings& findings);

// Draws a cycle into a chart of its own: its curve as the draw command draws it (drawCycleCurve),
// and over it what the analysis finds in it (findingsOverlay), the coverline among it.
void drawCycle(Chart& chart, const CycleRecord& cycle, const CycleAnalysis& analysis);

} // namespace korimo::analysis
