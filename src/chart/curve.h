#pragma once

namespace korimo {

class Chart;
class ChartSeries;

// The axes of a cycle of `days` days whose readings above 0 range from minT to maxT (both 0
// without any): days 0 to days + 1, and the left axis fitted to the readings. Returns the lower
// bound, under which the day markers stand.
double fitCurveAxes(Chart& chart, long long days, double minT, double maxT);

// The menstruation and intercourse markers of one day, as flagged, under lowerBound.
void addDayMarkers(ChartSeries& markers, double day, bool menstruation, bool intercourse, double lowerBound);

// Empties the line and the markers, and drops an overlay that pointed into them; the axes keep
// their ranges.
void clearCurve(Chart& chart);

} // namespace korimo
