#pragma once

namespace korimo {

class Chart;
struct CycleRecord;

// The curve of a cycle, the one drawing of a cycle's days that the screen (and so the picture and
// the print, which take the chart as it stands) and the report share: the axes fitted to the
// cycle's 天数 and to its readings above 0 (a missing 天数 reads as 0), the line through those
// readings in 序号 order, and the menstruation and intercourse markers of its days. Whatever is
// laid over the curve is the caller's; the chart's overlay is left as it is.
void drawCycleCurve(Chart& chart, const CycleRecord& cycle);

} // namespace korimo
