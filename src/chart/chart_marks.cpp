/*
 * Places the value labels of the temperature line and works out the squares and label boxes of the
 * day markers, so that the painting and markRects() share one geometry. placeMarks() returns
 * exactly one box per point of the line, in point order, and an empty box where no place was
 * found. In the framed style every box sits straight above its point. Otherwise each label tries
 * four spots against a growing list of taken areas (marker squares, marker labels, the overlay
 * level's label and labels already placed) and against the line's own segments.
 */
#include "chart/axis_labels.h"
#include "chart/chart.h"
#include "chart/chart_layout.h"
#include "chart/chart_style.h"

#include <QFontMetrics>
#include <QLineF>

#include <algorithm>
#include <array>

namespace korimo {

namespace st = chart::style;
using chart::kGap;
using chart::mapValue;

namespace {

// Whether the line from a to b runs through the box.
bool crosses(const QRectF& box, const QLineF& line)
{
    // An endpoint inside the box counts on its own, because a segment lying wholly inside the box
    // meets none of its edges.
    if (box.contains(line.p1()) || box.contains(line.p2()))
        return true;
    const std::array<QLineF, 4> edges = {
        QLineF(box.topLeft(), box.topRight()), QLineF(box.topRight(), box.bottomRight()),
        QLineF(box.bottomRight(), box.bottomLeft()), QLineF(box.bottomLeft(), box.topLeft())};
    // Only a bounded intersection counts: the segment itself must reach the edge, not merely the
    // infinite line through it.
    return std::any_of(edges.begin(), edges.end(),
                       [&line](const QLineF& e) { return line.intersects(e, nullptr) == QLineF::BoundedIntersection; });
}

// Whether the box overlaps any area already reserved; an empty list never overlaps.
bool overlapsAny(const QRectF& box, const std::vector<QRectF>& taken)
{
    return std::any_of(taken.begin(), taken.end(), [&box](const QRectF& t) { return t.intersects(box); });
}

} // namespace

void Chart::setMarkStyle(ChartMarkStyle style)
{
    // Both placeMarks() and paint() read this style, so it decides the label placement as well as
    // the drawing order.
    mark_style_ = style;
    changed();
}

std::vector<QRectF> Chart::markRects() const
{
    // Uses the layout at the current size, so the rectangles are the ones the next paint would
    // use.
    return placeMarks(layout());
}

// A square stands on whole pixels: its outline is filled, not stroked (see paintMarkers()).
QRect Chart::markerSquare(const Layout& l, const ChartPoint& p) const
{
    const QPointF at = pixelOf(l, *points_, p);
    // A point at (100.4, 50.6) rounds to (100, 51), which gives a 9 by 9 square from (96, 47) to
    // (104, 55), centred on that pixel.
    const int side = 2 * st::kPointHalfSize + 1;
    return QRect(qRound(at.x()) - st::kPointHalfSize, qRound(at.y()) - st::kPointHalfSize, side, side);
}

// Right above the marker's square; none for a marker without a label, or one scrolled or zoomed
// out of the plot area, which takes its label with it.
QRectF Chart::markerLabelBox(const Layout& l, const ChartPoint& p, const QFontMetrics& metrics) const
{
    // The plot grown by one pixel on every side, so a point lying exactly on the plot's edge still
    // keeps its label.
    const QRectF visibleArea = QRectF(l.plot).adjusted(-1, -1, 1, 1);
    if (p.label.isEmpty() || !visibleArea.contains(pixelOf(l, *points_, p)))
        return {};
    const QRectF square = markerSquare(l, p);
    const double width = metrics.horizontalAdvance(p.label) + 2 * kGap;
    const double height = metrics.height();
    // Centred on the square, with its bottom on the square's top; the width leaves kGap free on
    // each side of the text.
    return QRectF(square.center().x() - width / 2, square.top() - height, width, height);
}

std::vector<QRectF> Chart::placeMarks(const Layout& l) const
{
    const ChartSeries& s = *line_;
    const QFontMetrics metrics(st::lineMarkFont());
    const double height = metrics.height();
    std::vector<QRectF> boxes;
    boxes.reserve(s.points_.size());
    // The framed style does no avoidance: each box sits kConnectorLength above its point, which is
    // where paintMarks() ends the connector.
    if (mark_style_ == ChartMarkStyle::Framed) {
        for (const ChartPoint& p : s.points_) {
            const QPointF at = pixelOf(l, s, p);
            const double width = metrics.horizontalAdvance(chart::formatNumber(p.y)) + 2 * kGap;
            boxes.emplace_back(at.x() - width / 2, at.y() - st::kConnectorLength - height, width, height);
        }
        return boxes;
    }

    // What a label must leave free: the other labels, the day markers and their labels, and the
    // label of the overlay's level.
    std::vector<QRectF> taken;
    const QFontMetrics markerMetrics(st::pointMarkFont());
    for (const ChartPoint& p : points_->points_) {
        taken.push_back(QRectF(markerSquare(l, p)));
        if (const QRectF box = markerLabelBox(l, p, markerMetrics); !box.isEmpty())
            taken.push_back(box);
    }
    // This rectangle is the same one paintOverlay() draws the level's label in: its right edge is
    // the frame width plus kGap inside the plot, and its bottom is kOverlayWidth above the level's
    // line.
    if (overlay_.level && !overlay_.levelLabel.isEmpty()) {
        const QFontMetrics overlayMetrics(st::overlayFont());
        const double y = mapValue(*overlay_.level, left_->minimum(), left_->maximum(), l.plot.y() + l.plot.height(),
                                  l.plot.height(), -1);
        const double width = overlayMetrics.horizontalAdvance(overlay_.levelLabel);
        const double right = l.plot.x() + l.plot.width() - st::kPlotFrameWidth - kGap;
        taken.emplace_back(right - width, y - st::kOverlayWidth - overlayMetrics.height(), width,
                           overlayMetrics.height());
    }
    std::vector<QLineF> line;
    // Segments between neighbouring points; with fewer than two points there are none, so every
    // place counts as clear of the line.
    for (std::size_t i = 1; i < s.points_.size(); ++i)
        line.emplace_back(pixelOf(l, s, s.points_[i - 1]), pixelOf(l, s, s.points_[i]));

    // Inside the frame of the plot area, which is drawn over its edge.
    const QRectF inside = QRectF(l.plot).adjusted(st::kPlotFrameWidth, st::kPlotFrameWidth, -st::kPlotFrameWidth,
                                                  -st::kPlotFrameWidth);
    // The label begins one pixel beyond the connector's length from the point.
    const double off = st::kConnectorLength + 1;
    for (const ChartPoint& p : s.points_) {
        const QPointF at = pixelOf(l, s, p);
        const double width = metrics.horizontalAdvance(chart::formatNumber(p.y)) + 2 * kGap;
        // With the point at y 100 and a text height of 13, the four boxes span 84–97, 103–116,
        // 70–83 and 117–130, each further one keeping a one-pixel gap from the nearer one.
        const double left = at.x() - width / 2;
        // Above, below, then a step further up or down.
        const std::array<QRectF, 4> places = {QRectF(left, at.y() - off - height, width, height),
                                              QRectF(left, at.y() + off, width, height),
                                              QRectF(left, at.y() - off - 2 * height - 1, width, height),
                                              QRectF(left, at.y() + off + height + 1, width, height)};
        // Free means wholly inside the frame and overlapping nothing taken; clear means no segment
        // of the line runs through the box.
        const auto free = [&](const QRectF& box) { return inside.contains(box) && !overlapsAny(box, taken); };
        const auto clear = [&](const QRectF& box) {
            return std::none_of(line.begin(), line.end(),
                                [&box](const QLineF& segment) { return crosses(box, segment); });
        };
        auto chosen = std::find_if(places.begin(), places.end(),
                                   [&](const QRectF& box) { return free(box) && clear(box); });
        // When no spot avoids the line as well, the first free spot is used, even if the line runs
        // through it.
        if (chosen == places.end())
            chosen = std::find_if(places.begin(), places.end(), free);
        // An empty box when nothing is free keeps boxes[i] paired with points_[i], which
        // paintMarks() relies on.
        boxes.push_back(chosen == places.end() ? QRectF() : *chosen);
        // Each placed label becomes taken, so a label for an earlier point wins its spot over the
        // labels that follow.
        if (chosen != places.end())
            taken.push_back(*chosen);
    }
    return boxes;
}

} // namespace korimo
