#pragma once

#include <QDate>
#include <QString>

namespace korimo {

class Chart;

// The cycle whose curve the chart shows.
struct DrawnCycle {
    QDate start;  // 起始日期
    int days = 0; // 天数
};

// What the chart shows, in words, for whoever cannot see it: the cycle, how many readings it has
// and their lowest and highest, the days marked ▲ and ★, and the coverline with the first
// higher day while they are laid over the curve.
QString describeCurve(const DrawnCycle& cycle, const Chart& chart);

// Said of the chart before any curve is drawn, and after it was emptied.
QString noCurveDescription();

} // namespace korimo
