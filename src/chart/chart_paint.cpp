/*
 * Draws the chart with a QPainter into any target rectangle, whether the widget, an image or a
 * printed page, by scaling the widget's own coordinates onto it. paint() builds the layout once
 * and hands it to each step in a fixed order, every step drawing over the ones before. PlotArea
 * turns values of the left and bottom axes into pixels between the plot's edges. Most steps clip
 * to the plot area inside a save()/restore() pair, so they leave the painter as they found it. The
 * value labels come from placeMarks(), and the marker squares and their label boxes from
 * markerSquare() and markerLabelBox().
 */
#include "chart/chart.h"

#include "chart/axis_labels.h"
#include "chart/chart_layout.h"
#include "chart/chart_style.h"

#include "platform/warm_up.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace korimo {

namespace st = chart::style;
using chart::kGap;
using chart::mapValue;
using chart::mapWith;

namespace {

// The plot area's edges, and where a value of the left or the bottom axis lies between them.
class PlotArea {
public:
    // Holds references to the axes, so it lives only within the step that builds it; the edges are
    // kept as doubles for the mapping.
    PlotArea(const QRect& plot, const ChartAxis& leftAxis, const ChartAxis& bottomAxis)
        : left(plot.x()), right(plot.x() + plot.width()), top(plot.y()), bottom(plot.y() + plot.height()),
          width(plot.width()), height(plot.height()), left_axis_(leftAxis), bottom_axis_(bottomAxis)
    {
    }

    // Values grow upward from the bottom edge: with the axis from 36 to 37, a bottom edge at 300
    // and a height of 200, a value of 36.5 maps to y 200.
    double yOf(double v) const { return mapValue(v, left_axis_.minimum(), left_axis_.maximum(), bottom, height, -1); }
    double xOf(double v) const { return mapValue(v, bottom_axis_.minimum(), bottom_axis_.maximum(), left, width, 1); }
    QRectF rect() const { return QRectF(left, top, width, height); }

    const double left;
    const double right;
    const double top;
    const double bottom;
    const int width;
    const int height;

private:
    const ChartAxis& left_axis_;
    const ChartAxis& bottom_axis_;
};

} // namespace

void Chart::paint(QPainter& painter, const QRect& target) const
{
    const int w = width();
    const int h = height();
    // An empty size or target returns before the scale below could divide by zero.
    if (w <= 0 || h <= 0 || target.isEmpty())
        return;
    const Layout l = layout();

    painter.save();
    painter.translate(target.topLeft());
    // For a 400 by 300 widget and an 800 by 600 target at (100, 50), the widget point (10, 10)
    // lands at (120, 70).
    painter.scale(static_cast<double>(target.width()) / w, static_cast<double>(target.height()) / h);
    // The clip is given in widget coordinates after the transform, so nothing spills outside the
    // target; IntersectClip keeps any clip the caller already set.
    painter.setClipRect(QRect(0, 0, w, h), Qt::IntersectClip);
    // Lines and rectangles stay on whole pixels, while text is smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Each step draws over the ones before it.
    paintBackground(painter, l);
    if (overlay_.fertileBand)
        paintBand(painter, l);
    paintGrid(painter, l);
    paintAxes(painter, l);
    paintAxisLabels(painter, l);
    paintSeries(painter, l);
    if (!overlay_.hollowDays.empty())
        paintHollowPoints(painter, l);
    // True when the overlay holds anything that paintOverlay() draws a line for.
    const bool lines = overlay_.level || overlay_.day || !overlay_.dayLines.empty();
    // In the framed style the overlay lines are drawn over both the value labels and the marker
    // labels.
    if (mark_style_ == ChartMarkStyle::Framed) {
        paintMarks(painter, l);
        paintMarkers(painter, l);
        if (lines)
            paintOverlay(painter, l);
    } else {
        // On paper every value stays readable: nothing is drawn over the labels.
        paintMarkers(painter, l);
        if (lines)
            paintOverlay(painter, l);
        paintMarks(painter, l);
    }

    // Undoes the transform, the clip and the render hints, so the caller's painter comes back
    // unchanged.
    painter.restore();
}

void Chart::paintBackground(QPainter& painter, const Layout& l) const
{
    const int h = l.size.height();
    // A vertical gradient from white at the top to the caption colour at the bottom, over the
    // layout's whole height.
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, st::captionGradient());
    painter.fillRect(QRect(0, 0, l.size.width(), h), gradient);

    // Title on its box, foot key below everything.
    painter.fillRect(l.title, st::captionGradient());
    // The title box gets a plain fill over the gradient; both the title and the foot key are drawn
    // in blue, centred in their boxes.
    painter.setPen(st::blue());
    painter.setFont(st::titleFont());
    painter.drawText(l.title, Qt::AlignCenter, st::title());
    painter.setFont(st::footFont());
    painter.drawText(l.foot, Qt::AlignCenter, st::foot());
}

// The band behind the grid, over the plot area's whole height.
void Chart::paintBand(QPainter& painter, const Layout& l) const
{
    const PlotArea plot(l.plot, *left_, *bottom_);
    const ChartBand& band = *overlay_.fertileBand;
    // Half a day beyond each end, so the band covers whole day columns: days 10 to 15 span 9.5 to
    // 15.5, which is six columns.
    const double from = plot.xOf(band.firstDay - 0.5);
    const double to = plot.xOf(band.lastDay + 0.5);
    // min and max keep the rectangle the right way round when lastDay lies before firstDay or the
    // axis runs from high to low.
    const QRectF area(QPointF(std::min(from, to), plot.top), QPointF(std::max(from, to), plot.bottom));
    painter.save();
    painter.setClipRect(plot.rect(), Qt::IntersectClip);
    // An estimated band is hatched, while a known one is filled solid.
    if (band.estimated)
        painter.fillRect(area, QBrush(st::band(), Qt::BDiagPattern));
    else
        painter.fillRect(area, st::bandFill());
    if (!band.label.isEmpty()) {
        painter.setPen(st::overlay());
        painter.setFont(st::overlayFont());
        const double textHeight = QFontMetrics(st::overlayFont()).height();
        // The label sits along the top inside the frame; TextDontClip lets a label wider than the
        // band spread past it, though the plot clip still applies.
        painter.drawText(QRectF(area.left(), plot.top + st::kPlotFrameWidth, area.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, band.label);
    }
    painter.restore();
}

// Grid lines at every label.
void Chart::paintGrid(QPainter& painter, const Layout& l) const
{
    const PlotArea plot(l.plot, *left_, *bottom_);
    // Flat caps make each grid line stop exactly at the plot's edges.
    painter.setPen(QPen(st::grid(), st::kGridWidth, Qt::SolidLine, Qt::FlatCap));
    for (double v : l.leftLabels)
        painter.drawLine(QPointF(plot.left, plot.yOf(v)), QPointF(plot.right, plot.yOf(v)));
    for (double v : l.bottomLabels)
        painter.drawLine(QPointF(plot.xOf(v), plot.top), QPointF(plot.xOf(v), plot.bottom));
}

// The frame of the plot area, the axis lines and their ticks.
void Chart::paintAxes(QPainter& painter, const Layout& l) const
{
    const PlotArea plot(l.plot, *left_, *bottom_);
    // The plot area is not filled: the gradient shows through.
    painter.setPen(QPen(st::blue(), st::kPlotFrameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.rect());

    painter.setPen(QPen(st::green(), st::kAxisLineWidth));
    // An axis line is drawn only for a visible axis; the frame is drawn either way.
    if (left_->isVisible())
        painter.drawLine(QPointF(plot.left, plot.top), QPointF(plot.left, plot.bottom));
    if (bottom_->isVisible())
        painter.drawLine(QPointF(plot.left, plot.bottom), QPointF(plot.right, plot.bottom));

    painter.setPen(QPen(st::teal(), st::kTickWidth, Qt::SolidLine, Qt::FlatCap));
    // Each tick crosses the edge, running kOuterTick outside and kInnerTick inside; a bottom tick
    // runs from 4 pixels below the bottom edge to 2 pixels above it.
    for (double v : l.leftLabels)
        painter.drawLine(QPointF(plot.left - st::kOuterTick, plot.yOf(v)),
                         QPointF(plot.left + st::kInnerTick, plot.yOf(v)));
    for (double v : l.bottomLabels)
        painter.drawLine(QPointF(plot.xOf(v), plot.bottom + st::kOuterTick),
                         QPointF(plot.xOf(v), plot.bottom - st::kInnerTick));
}

void Chart::paintAxisLabels(QPainter& painter, const Layout& l) const
{
    const PlotArea plot(l.plot, *left_, *bottom_);
    painter.setPen(st::blue());
    painter.setFont(st::axisFont());
    // With the plot's left edge at 60 and a label width of 30, the column runs from 24 to 54,
    // which leaves the 4-pixel tick plus kGap before the edge.
    const double leftLabelX = plot.left - st::kOuterTick - kGap - l.leftLabelWidth;
    for (double v : l.leftLabels) {
        // Each left label is centred vertically on its tick and right-aligned in the shared
        // column.
        const QRectF box(leftLabelX, plot.yOf(v) - l.axisLabelHeight / 2.0, l.leftLabelWidth, l.axisLabelHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, chart::formatNumber(v));
    }
    const QFontMetrics axisMetrics(st::axisFont());
    const double bottomLabelY = plot.bottom + st::kOuterTick + kGap;
    for (double v : l.bottomLabels) {
        const QString text = chart::formatNumber(v);
        // Each bottom label is measured so that its box is centred on its tick and exactly as wide
        // as its text.
        const double textWidth = axisMetrics.horizontalAdvance(text);
        painter.drawText(QRectF(plot.xOf(v) - textWidth / 2, bottomLabelY, textWidth, l.axisLabelHeight),
                         Qt::AlignCenter, text);
    }
}

QPointF Chart::pixelOf(const Layout& l, const ChartSeries& s, const ChartPoint& p) const
{
    // A series tied to the top axis takes its x from that axis; y always comes from the left axis.
    return mapWith(l.plot, s.horizontalAxis() == AxisPosition::Top ? *top_ : *bottom_, *left_, p.x, p.y);
}

// The temperature line, clipped to the plot area.
void Chart::paintSeries(QPainter& painter, const Layout& l) const
{
    const ChartSeries& s = *line_;
    // A polyline needs two points, so an empty line or a single reading draws nothing here.
    if (s.count() <= 1)
        return;
    painter.save();
    painter.setClipRect(PlotArea(l.plot, *left_, *bottom_).rect(), Qt::IntersectClip);
    std::vector<QPointF> line;
    line.reserve(s.points_.size());
    for (const ChartPoint& p : s.points_)
        line.push_back(pixelOf(l, s, p));
    painter.setPen(QPen(s.color(), st::kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Round caps and joins smooth the corners at each reading.
    painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    painter.restore();
}

// The readings of the overlay's days as rings on the line, so that the line shows through.
void Chart::paintHollowPoints(QPainter& painter, const Layout& l) const
{
    const ChartSeries& s = *line_;
    painter.save();
    painter.setClipRect(PlotArea(l.plot, *left_, *bottom_).rect(), Qt::IntersectClip);
    // Antialiasing is switched on only for the rings; restore() turns it off again.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(s.color(), st::kLineWidth));
    painter.setBrush(Qt::white);
    for (const ChartPoint& p : s.points_) {
        // The x value is rounded to a whole day, so 11.6 counts as day 12, and looked up in
        // hollowDays for each point; the white brush covers the line inside each ring.
        const auto day = static_cast<int>(std::lround(p.x));
        if (std::find(overlay_.hollowDays.begin(), overlay_.hollowDays.end(), day) == overlay_.hollowDays.end())
            continue;
        painter.drawEllipse(pixelOf(l, s, p), st::kHollowRadius, st::kHollowRadius);
    }
    painter.restore();
}

// The value of every reading in its box (placeMarks()), clipped to the plot area.
void Chart::paintMarks(QPainter& painter, const Layout& l) const
{
    const ChartSeries& s = *line_;
    // The boxes are placed again with the same layout, so boxes[i] belongs to points_[i].
    const std::vector<QRectF> boxes = placeMarks(l);
    const bool framed = mark_style_ == ChartMarkStyle::Framed;
    painter.save();
    painter.setClipRect(PlotArea(l.plot, *left_, *bottom_).rect(), Qt::IntersectClip);
    painter.setFont(st::lineMarkFont());
    const QPen connectorPen = framed ? QPen(st::connector(), st::kConnectorWidth, Qt::SolidLine, Qt::FlatCap)
                                     : QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
    const QPen framePen(st::markFrame(), 1, Qt::DashDotLine);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QRectF& box = boxes[i];
        // An empty box means no place was found, so that point gets neither a label nor a
        // connector.
        if (box.isEmpty())
            continue;
        const ChartPoint& p = s.points_[i];
        const QPointF at = pixelOf(l, s, p);
        const QString text = chart::formatNumber(p.y);
        // In the framed style the connector stops kConnectorLength above the point, at the box's
        // bottom. Otherwise it runs to the nearer edge of the box: down to its top when the box
        // lies below the point, up to its bottom when it lies above.
        const double end = framed ? at.y() - st::kConnectorLength : box.top() > at.y() ? box.top() : box.bottom();
        painter.setPen(connectorPen);
        painter.drawLine(at, QPointF(at.x(), end));
        if (framed) {
            painter.setPen(framePen);
            painter.setBrush(Qt::NoBrush);
            // The framed box is only outlined, so whatever lies behind it shows through; the other
            // style fills the box white to hide it.
            painter.drawRect(box);
            painter.setPen(st::blue());
        } else {
            painter.fillRect(box, Qt::white);
            painter.setPen(Qt::black);
        }
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

// The day markers: squares inside the plot area, their label boxes right above them. A square
// stands on whole pixels and its outline is filled, not stroked: a stroke straddles its line,
// and the box painted after it would cover the outline's top (on the screen, its whole top row).
void Chart::paintMarkers(QPainter& painter, const Layout& l) const
{
    const ChartSeries& s = *points_;
    painter.save();
    painter.setClipRect(PlotArea(l.plot, *left_, *bottom_).rect(), Qt::IntersectClip);
    for (const ChartPoint& p : s.points_) {
        // A black square with its inside, one pixel in from each side, filled in the point's
        // colour, which leaves a one-pixel black outline: a 9 by 9 square holds a 7 by 7 fill.
        const QRect square = markerSquare(l, p);
        painter.fillRect(square, Qt::black);
        painter.fillRect(square.adjusted(1, 1, -1, -1), p.color);
    }
    // The plot clip is gone before the labels are drawn, so a label may reach past the plot;
    // markerLabelBox() gives no box for a point outside it.
    painter.restore();

    const bool framed = mark_style_ == ChartMarkStyle::Framed;
    painter.setFont(st::pointMarkFont());
    painter.setPen(framed ? st::yellow() : QColor(Qt::black));
    const QFontMetrics markMetrics(st::pointMarkFont());
    // The labels are drawn after all the squares, so a label covers a neighbouring square and
    // never the other way round.
    for (const ChartPoint& p : s.points_) {
        const QRectF box = markerLabelBox(l, p, markMetrics);
        if (box.isEmpty())
            continue;
        // The framed style uses yellow text on grey; the other uses black on white.
        painter.fillRect(box, framed ? st::markerBox() : QColor(Qt::white));
        painter.drawText(box, Qt::AlignCenter, p.label);
    }
}

// The overlay's lines inside the plot area, the level's label at its right end above it.
void Chart::paintOverlay(QPainter& painter, const Layout& l) const
{
    const PlotArea plot(l.plot, *left_, *bottom_);
    painter.save();
    painter.setClipRect(plot.rect(), Qt::IntersectClip);
    const double labelHeight = QFontMetrics(st::overlayFont()).height();
    painter.setFont(st::overlayFont());
    for (std::size_t i = 0; i < overlay_.dayLines.size(); ++i) {
        const ChartDayLine& line = overlay_.dayLines[i];
        const double x = plot.xOf(line.day);
        painter.setPen(QPen(st::overlay(), st::kOverlayWidth, Qt::DashDotLine, Qt::FlatCap));
        painter.drawLine(QPointF(x, plot.top), QPointF(x, plot.bottom));
        // Below the band's label, each line's label a row lower than the one before, so that
        // lines a day or two apart keep their words apart.
        const double top = plot.top + st::kPlotFrameWidth + labelHeight * static_cast<double>(i + 1);
        // The first day line's label goes one text row below the band's label and the second two
        // rows below; each box runs to the plot's right edge, where the clip cuts it off.
        painter.drawText(QRectF(x + kGap, top, plot.right - x, labelHeight), Qt::AlignLeft | Qt::AlignTop, line.label);
    }
    if (overlay_.day) {
        const double x = plot.xOf(*overlay_.day);
        // Dotted, dash-dot and dashed pens set the single day, the day lines and the level apart.
        painter.setPen(QPen(st::overlay(), st::kOverlayWidth, Qt::DotLine, Qt::FlatCap));
        painter.drawLine(QPointF(x, plot.top), QPointF(x, plot.bottom));
    }
    if (overlay_.level) {
        const double y = plot.yOf(*overlay_.level);
        painter.setPen(QPen(st::overlay(), st::kOverlayWidth, Qt::DashLine, Qt::FlatCap));
        painter.drawLine(QPointF(plot.left, y), QPointF(plot.right, y));
        painter.setFont(st::overlayFont());
        const double textHeight = QFontMetrics(st::overlayFont()).height();
        // The same rectangle that placeMarks() reserves: its right edge is the frame width plus
        // kGap inside the plot, and its bottom is kOverlayWidth above the level's line.
        const QRectF box(plot.left, y - st::kOverlayWidth - textHeight, plot.width - st::kPlotFrameWidth - kGap,
                         textHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignBottom, overlay_.levelLabel);
    }
    painter.restore();
}

void Chart::warmMarkFaces()
{
    const QLocale locale;
    // The digits, plus the decimal point and minus sign of the current locale.
    platform::warmGlyphs(st::lineMarkFont(),
                         QStringLiteral("0123456789") + locale.decimalPoint() + locale.negativeSign());
    // The markers the foot key explains.
    platform::warmGlyphs(st::pointMarkFont(), QStringLiteral("▲★"));
}

QImage Chart::renderImage() const
{
    // RGB32 has no alpha; the white fill sets every pixel before paint() draws.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, image.rect());
    // The painter is ended before the image is returned, so all painting on it is finished.
    painter.end();
    return image;
}

void Chart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget's own rectangle as the target gives a scale of 1.
    paint(painter, rect());
    if (drag_ == Drag::Zoom) {
        // The rubber band only exists on the screen, never in a picture or a printout.
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // Drawn in widget coordinates after paint() has restored the painter; normalized() keeps
        // the rectangle positive when the drag goes up or to the left.
        painter.drawRect(QRect(drag_start_, drag_last_).normalized());
    }
}

} // namespace korimo
