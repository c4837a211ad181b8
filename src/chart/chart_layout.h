#pragma once

// What the chart's geometry (chart.cpp) and its drawing (chart_paint.cpp) share: where everything
// goes at the widget's size, and how a value finds its pixel.

#include "chart/chart.h"

#include <QPointF>
#include <QRect>
#include <QSize>

#include <cmath>
#include <vector>

namespace korimo {

struct Chart::Layout {
    QSize size;
    QRect title;
    QRect foot;
    QRect plot;
    int axisLabelHeight = 0;
    int leftLabelWidth = 0;
    double steps[4] = {};
    std::vector<double> leftLabels;
    std::vector<double> bottomLabels;

    double step(AxisPosition axis) const { return steps[static_cast<int>(axis)]; }
};

namespace chart {

constexpr int kGap = 2; // between a label and its tick, and around the boxes

// Position along an axis of `length` pixels starting at `origin`, growing in `direction`.
inline double mapValue(double value, double minimum, double maximum, double origin, double length, int direction)
{
    const double range = maximum - minimum;
    if (range == 0 || !std::isfinite(range))
        return origin;
    return origin + direction * (value - minimum) / range * length;
}

inline QPointF mapWith(const QRect& plot, const ChartAxis& horizontal, const ChartAxis& vertical, double x, double y)
{
    return QPointF(mapValue(x, horizontal.minimum(), horizontal.maximum(), plot.x(), plot.width(), 1),
                   mapValue(y, vertical.minimum(), vertical.maximum(), plot.y() + plot.height(), plot.height(), -1));
}

} // namespace chart
} // namespace korimo
