/*
 * Draws the small pictures of the report's chart key, each inside a rectangle given in the
 * painter's pixels, so they match the chart's own marks at its printed scale. Sizes from the chart
 * style are in screen pixels: kChartPixelMm turns them into millimetres, and the caller's
 * pixelsPerMm turns those into painter pixels. drawChartSample chooses one drawing per ChartSample
 * and hands the two day markers to drawMarker.
 */
#include "analysis/report_samples.h"

#include "chart/chart.h"
#include "chart/chart_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace korimo::analysis {
namespace {

namespace st = chart::style;

// The chart is drawn 150 mm wide on the page, from its 814 pixels on the screen.
constexpr double kChartPixelMm = report::kLeftWidth / Chart::kDefaultWidth;

// A day marker: its square at the bottom, its label over it.
void drawMarker(QPainter& painter, const QRectF& r, const QString& label, double pixelsPerMm)
{
    // The square is as wide as a chart point plus one pixel, scaled like every other size here;
    // the white inset of a ninth of the side on each edge leaves a black frame.
    const double side = (2 * st::kPointHalfSize + 1) * kChartPixelMm * pixelsPerMm;
    const QRectF square(r.center().x() - side / 2, r.bottom() - side, side, side);
    painter.fillRect(square, Qt::black);
    painter.fillRect(square.adjusted(side / 9, side / 9, -side / 9, -side / 9), Qt::white);
    QFont font = st::pointMarkFont();
    // The label is three quarters of the rectangle's height and is centred in the space above the
    // square.
    font.setPixelSize(qRound(r.height() * 0.75));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(r.left(), r.top(), r.width(), r.height() - side), Qt::AlignCenter, label);
}

} // namespace

void drawChartSample(QPainter& painter, const QRectF& r, ChartSample sample, double pixelsPerMm)
{
    // Chart pixels times kChartPixelMm give millimetres, and times pixelsPerMm give painter
    // pixels; for example, with pixelsPerMm 10, a 2-pixel chart line becomes 20 × kChartPixelMm
    // pixels wide.
    const double line = st::kLineWidth * kChartPixelMm * pixelsPerMm;
    const double overlay = st::kOverlayWidth * kChartPixelMm * pixelsPerMm;
    // save and restore keep the pen, brush, antialiasing and the hatch's clip from reaching
    // whatever the caller draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    switch (sample) {
    case ChartSample::Reading: {
        // Four points rising and falling across the box stand for a run of daily readings.
        const QPointF zigzag[] = {{r.left(), r.top() + r.height() * 0.7},
                                  {r.left() + r.width() * 0.35, r.top() + r.height() * 0.3},
                                  {r.left() + r.width() * 0.65, r.top() + r.height() * 0.6},
                                  {r.right(), r.top() + r.height() * 0.25}};
        painter.setPen(QPen(st::red(), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(zigzag, 4);
        break;
    }
    case ChartSample::HollowReading: {
        const double radius = st::kHollowRadius * kChartPixelMm * pixelsPerMm;
        painter.setPen(QPen(st::red(), line, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        // The white fill hides the line inside the circle, leaving a red ring on it.
        painter.setBrush(Qt::white);
        painter.drawEllipse(r.center(), radius, radius);
        break;
    }
    case ChartSample::Menstruation: drawMarker(painter, r, QStringLiteral("▲"), pixelsPerMm); break;
    case ChartSample::Intercourse: drawMarker(painter, r, QStringLiteral("★"), pixelsPerMm); break;
    case ChartSample::Coverline:
        painter.setPen(QPen(st::overlay(), overlay, Qt::DashLine, Qt::FlatCap));
        painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        break;
    case ChartSample::FirstHigherDay:
        painter.setPen(QPen(st::overlay(), overlay, Qt::DotLine, Qt::FlatCap));
        painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    case ChartSample::FertileWindow: painter.fillRect(r, st::bandFill()); break;
    case ChartSample::PredictedWindow: {
        // The chart's hatch, drawn as lines: a pattern brush would be as fine as the page's pixels.
        painter.setClipRect(r, Qt::IntersectClip);
        painter.setPen(QPen(st::band(), kChartPixelMm * pixelsPerMm));
        const double step = 8 * kChartPixelMm * pixelsPerMm;
        // Each line climbs at 45°, as wide as it is high; starting one box height left of the box
        // makes the first line end at the bottom-left corner, and lines follow every 8 chart
        // pixels.
        for (double x = r.left() - r.height(); x < r.right(); x += step)
            painter.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
        break;
    }
    }
    painter.restore();
}

} // namespace korimo::analysis
