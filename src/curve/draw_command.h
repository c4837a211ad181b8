#pragma once

namespace korimo {

class Chart;
class Query;

// The draw command: draws the current cycle of `cycles` (the row current in the cycles list, its
// 天数 as the list shows it) with drawCycleCurve, from its day records as the file holds them, and
// reopens `records`, the records grid, on the cycle's days, ending on its last day.
// Does nothing when the current cycle has no id (empty list, or a new cycle not yet saved).
void drawCurve(Query& cycles, Query& records, Chart& chart);

} // namespace korimo
