#include "chart/curve.h"

#include "chart/chart.h"
#include "chart/vertical_range.h"

#include <algorithm>

namespace korimo {
namespace {

const QString kMenstruationMarker = QStringLiteral("▲");
const QString kIntercourseMarker = QStringLiteral("★");

} // namespace

double fitCurveAxes(Chart& chart, long long days, double minT, double maxT)
{
    const double lower = LowerBound(minT);
    const double upper = UpperBound(maxT);
    // Days 1 to n stand clear of both edges. A length below 1 (only a damaged file holds one)
    // still shows days 0 to 1 instead of a reversed axis.
    const double right = static_cast<double>(std::max<long long>(days + 1, 1));
    chart.bottomAxis().setMaximum(right);
    chart.topAxis().setMaximum(right);
    if (upper > lower)
        chart.leftAxis().setMinMax(lower, upper);
    return lower;
}

void addDayMarkers(ChartSeries& markers, double day, bool menstruation, bool intercourse, double lowerBound)
{
    if (menstruation)
        markers.add(day, MenstruationMarkerY(lowerBound), kMenstruationMarker);
    if (intercourse)
        markers.add(day, IntercourseMarkerY(lowerBound), kIntercourseMarker);
}

void clearCurve(Chart& chart)
{
    chart.lineSeries().clear();
    chart.pointSeries().clear();
    chart.clearOverlay();
}

} // namespace korimo
