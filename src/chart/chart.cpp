/*
 * Implements the chart's axes, series, layout and mouse handling. Every ChartAxis and ChartSeries
 * setter stores its value and then calls its owner's changed(), which only schedules a repaint.
 * layout() works out all geometry afresh from the widget size, the style fonts and the current
 * axis ranges on each call, so plotRect(), valueAt() and the other geometry methods always reflect
 * the latest ranges. Zoom and scroll write the axis ranges directly as a friend, bypassing the
 * setters so that the saved unzoomed range survives. A mouse press chooses the drag mode, and the
 * move and release events act on it.
 */
#include "chart/chart.h"

#include "chart/axis_labels.h"
#include "chart/chart_layout.h"
#include "chart/chart_style.h"
#include "chart/round.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korimo {

namespace st = chart::style;
using chart::kGap;
using chart::mapWith;

// ---------------------------------------------------------------------------------------------
// ChartAxis

ChartAxis::ChartAxis(Chart* owner, AxisPosition position, double minimum, double maximum, double increment,
                     bool visible)
    : owner_(owner), position_(position), minimum_(minimum), maximum_(maximum), increment_(increment),
      visible_(visible), unzoomed_minimum_(minimum), unzoomed_maximum_(maximum)
{
}

// What the program sets is also what undoing a zoom comes back to. (Out of a zoom the saved range
// does not matter: the next zoom saves the range it starts from.)
void ChartAxis::setMinMax(double minimum, double maximum)
{
    minimum_ = unzoomed_minimum_ = minimum;
    maximum_ = unzoomed_maximum_ = maximum;
    // update() merges repeated requests into one paint, so several setters called in a row cost a
    // single redraw.
    owner_->changed();
}

// While zoomed, only this end's saved value is replaced; undoZoom() then pairs it with the maximum
// saved before the zoom.
void ChartAxis::setMinimum(double minimum)
{
    minimum_ = unzoomed_minimum_ = minimum;
    owner_->changed();
}

void ChartAxis::setMaximum(double maximum)
{
    maximum_ = unzoomed_maximum_ = maximum;
    owner_->changed();
}

// The increment is not part of the zoom state: zooming and undoing leave it as set, and layout()
// may still grow the step shown.
void ChartAxis::setIncrement(double increment)
{
    increment_ = increment;
    owner_->changed();
}

// Visibility only decides whether layout() produces left or bottom label values; label steps are
// computed for every axis either way.
void ChartAxis::setVisible(bool visible)
{
    visible_ = visible;
    owner_->changed();
}

// ---------------------------------------------------------------------------------------------
// ChartSeries

ChartSeries::ChartSeries(Chart* owner, Kind kind, const QColor& color, AxisPosition horizontalAxis)
    : owner_(owner), kind_(kind), color_(color), horizontal_axis_(horizontalAxis)
{
}

void ChartSeries::setColor(const QColor& color)
{
    color_ = color;
    owner_->changed();
}

void ChartSeries::setHorizontalAxis(AxisPosition axis)
{
    // Any value other than Top, including Left or Right, is stored as Bottom.
    horizontal_axis_ = axis == AxisPosition::Top ? AxisPosition::Top : AxisPosition::Bottom;
    owner_->changed();
}

// For example, adding x = 2 to points with X values 1, 2, 2, 3 inserts at index 3. The returned
// index moves if a point with a smaller X is added later.
int ChartSeries::add(double x, double y, const QString& label, const QColor& color)
{
    // After every point with the same X: equal days keep the order they were added in.
    const auto at = std::upper_bound(points_.begin(), points_.end(), x,
                                     [](double value, const ChartPoint& p) { return value < p.x; });
    // The colour is resolved now, so a later setColor() does not recolour points already added.
    const auto inserted = points_.insert(at, ChartPoint{x, y, label, color.isValid() ? color : color_});
    owner_->changed();
    return static_cast<int>(inserted - points_.begin());
}

void ChartSeries::clear()
{
    points_.clear();
    owner_->changed();
}

const ChartPoint& ChartSeries::point(int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("chart point index " + std::to_string(index) + " out of range");
    return points_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Layout

namespace {

constexpr int kTitleGap = 6; // between the title box and the plot area
constexpr int kFootGap = 4;  // between the bottom labels and the foot

int percentOf(int size, int percent)
{
    return static_cast<int>(chart::roundHalfEven(static_cast<long double>(size) * percent / 100));
}

// Returns 0 for no values, so a hidden left axis reserves no label width.
int widestLabel(const QFontMetrics& metrics, const std::vector<double>& values)
{
    int widest = 0;
    for (double v : values)
        widest = std::max(widest, metrics.horizontalAdvance(chart::formatNumber(v)));
    return widest;
}

} // namespace

// Nothing is cached: each call repeats the font measurements and the label-step search.
Chart::Layout Chart::layout() const
{
    Layout l;
    const int w = width();
    const int h = height();
    l.size = QSize(w, h);

    const int marginLeft = percentOf(w, 3);
    const int marginRight = percentOf(w, 3);
    const int marginTop = percentOf(h, 4);
    const int marginBottom = percentOf(h, 3);

    const QFontMetrics titleMetrics(st::titleFont());
    // The width of one 'W' is added as padding around the centred title.
    const int titleWidth = titleMetrics.horizontalAdvance(st::title())
        + titleMetrics.horizontalAdvance(QLatin1Char('W'));
    const int titleHeight = titleMetrics.height() + kGap;
    l.title = QRect((w - titleWidth) / 2, marginTop, titleWidth, titleHeight);

    const QFontMetrics footMetrics(st::footFont());
    const int footHeight = footMetrics.height();
    l.foot = QRect(marginLeft, h - marginBottom - footHeight, w - marginLeft - marginRight, footHeight);

    const QFontMetrics axisMetrics(st::axisFont());
    l.axisLabelHeight = axisMetrics.height();

    // Vertical extent first: the left axis' labels depend only on the plot height, and their width
    // then decides where the plot starts horizontally.
    const int plotTop = l.title.y() + l.title.height() + kTitleGap + l.axisLabelHeight / 2;
    // The foot's top edge, minus the foot gap, one row of bottom labels, kGap and the outer tick.
    const int plotBottom = l.foot.y() - kFootGap - l.axisLabelHeight - kGap - st::kOuterTick;
    // Clamped to 0 on a tiny widget; labelsThatFit() then returns 0.
    const int plotHeight = std::max(0, plotBottom - plotTop);

    const ChartAxis& leftAxis = *left_;
    // The separation is 1% of the label height, which rounds to 0 for a height of 16 (0.16), so
    // the left labels may touch.
    const int leftFit = chart::labelsThatFit(plotHeight, l.axisLabelHeight,
                                             chart::labelSeparation(l.axisLabelHeight, 1));
    // The step is computed even for a hidden axis, because other code may read it through
    // labelStep().
    l.steps[static_cast<int>(AxisPosition::Left)] = chart::labelStep(leftAxis.minimum(), leftAxis.maximum(),
                                                                     leftAxis.increment(), leftFit);
    if (leftAxis.isVisible())
        l.leftLabels = chart::labelValues(leftAxis.minimum(), leftAxis.maximum(), l.step(AxisPosition::Left));
    l.leftLabelWidth = widestLabel(axisMetrics, l.leftLabels);

    // The bottom labels are as wide as the wider of the two ends' labels; half of one may stand
    // beyond the plot's right edge.
    const ChartAxis& bottomAxis = *bottom_;
    // Only the two end values are measured, not every label the axis will show.
    const int bottomLabelWidth = widestLabel(axisMetrics, {bottomAxis.minimum(), bottomAxis.maximum()});
    const int plotLeft = marginLeft + l.leftLabelWidth + kGap + st::kOuterTick;
    // Leaves half a bottom label's width to the right of the plot for the last label.
    const int plotRight = w - marginRight - bottomLabelWidth / 2;
    const int plotWidth = std::max(0, plotRight - plotLeft);
    l.plot = QRect(plotLeft, plotTop, plotWidth, plotHeight);

    // For example, labels 20 px wide get a separation of 2, so 22 px each; a 700 px plot fits 31.
    // A 0..28 range at increment 1 needs 28 steps, so the step stays 1.
    const int bottomFit = chart::labelsThatFit(plotWidth, bottomLabelWidth,
                                               chart::labelSeparation(bottomLabelWidth, 10));
    l.steps[static_cast<int>(AxisPosition::Bottom)] = chart::labelStep(bottomAxis.minimum(), bottomAxis.maximum(),
                                                                       bottomAxis.increment(), bottomFit);
    if (bottomAxis.isVisible())
        l.bottomLabels = chart::labelValues(bottomAxis.minimum(), bottomAxis.maximum(), l.step(AxisPosition::Bottom));

    // The top and right axes show no labels; their step is the configured one grown the same way.
    const int topWidth = widestLabel(axisMetrics, {top_->minimum(), top_->maximum()});
    // The top axis is measured with its own end values and the same 10% separation as the bottom
    // axis.
    l.steps[static_cast<int>(AxisPosition::Top)] = chart::labelStep(
        top_->minimum(), top_->maximum(), top_->increment(),
        chart::labelsThatFit(plotWidth, topWidth, chart::labelSeparation(topWidth, 10)));
    // The right axis spans the same plot height as the left, so it reuses leftFit.
    l.steps[static_cast<int>(AxisPosition::Right)] = chart::labelStep(right_->minimum(), right_->maximum(),
                                                                      right_->increment(), leftFit);
    return l;
}

// ---------------------------------------------------------------------------------------------
// Chart

namespace {

// A screen reader is told that the chart is a chart; its name and description are the widget's.
QAccessibleInterface* accessibleChart(const QString& className, QObject* object)
{
    // Returning nullptr for any other class leaves those objects to Qt's other factories.
    if (className == QLatin1String(Chart::staticMetaObject.className()) && object != nullptr && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    return nullptr;
}

} // namespace

// The default ranges are 36.0 to 37.2 by 0.1 on the left and 0 to 28 on the bottom; the top and
// right axes start hidden. Each axis and series keeps a pointer back to this chart, which owns it.
Chart::Chart(QWidget* parent)
    : QWidget(parent), left_(new ChartAxis(this, AxisPosition::Left, 36.0, 37.2, 0.1, true)),
      bottom_(new ChartAxis(this, AxisPosition::Bottom, 0, 28, 1, true)),
      top_(new ChartAxis(this, AxisPosition::Top, 0, 28, 1, false)),
      right_(new ChartAxis(this, AxisPosition::Right, 0, 100, 10, false)),
      line_(new ChartSeries(this, ChartSeries::Kind::Line, st::red(), AxisPosition::Bottom)),
      points_(new ChartSeries(this, ChartSeries::Kind::Points, QColor(Qt::white), AxisPosition::Top))
{
    resize(kDefaultWidth, kDefaultHeight);
    // paint() covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The function-local static makes the factory install once per process, when the first Chart
    // is constructed.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleChart);
        return true;
    }();
    (void)accessible;
}

Chart::~Chart() = default;

ChartAxis& Chart::axis(AxisPosition position)
{
    switch (position) {
    case AxisPosition::Left: return *left_;
    case AxisPosition::Bottom: return *bottom_;
    case AxisPosition::Top: return *top_;
    case AxisPosition::Right: return *right_;
    }
    // Reached only for a value outside the four enumerators.
    return *left_;
}

const ChartAxis& Chart::axis(AxisPosition position) const
{
    // Shares the lookup; the non-const overload modifies nothing.
    return const_cast<Chart*>(this)->axis(position);
}

void Chart::changed()
{
    update();
}

void Chart::setOverlay(const ChartOverlay& overlay)
{
    overlay_ = overlay;
    changed();
}

QSize Chart::sizeHint() const
{
    return QSize(kDefaultWidth, kDefaultHeight);
}

QRect Chart::plotRect() const
{
    return layout().plot;
}

QRect Chart::titleRect() const
{
    return layout().title;
}

QRect Chart::footRect() const
{
    return layout().foot;
}

double Chart::labelStep(AxisPosition axis) const
{
    return layout().step(axis);
}

// Only the left and bottom axes carry label values; the top and right axes, and hidden axes, give
// an empty vector.
std::vector<double> Chart::labelValues(AxisPosition axis) const
{
    const Layout l = layout();
    if (axis == AxisPosition::Left)
        return l.leftLabels;
    if (axis == AxisPosition::Bottom)
        return l.bottomLabels;
    return {};
}

QPointF Chart::mapToPixel(double x, double y, AxisPosition horizontalAxis) const
{
    // Every position other than Top maps X through the bottom axis.
    const ChartAxis& horizontal = horizontalAxis == AxisPosition::Top ? *top_ : *bottom_;
    return mapWith(plotRect(), horizontal, *left_, x, y);
}

// Inverts the linear mapping. For example, with a plot at x = 100, 700 wide, and a bottom axis
// from 0 to 28, pixel 450 gives 0 + 350 / 700 × 28 = 14. Vertical pixels are measured up from the
// plot's bottom edge. A zero-sized plot returns the minimum and avoids dividing by zero.
double Chart::valueAt(AxisPosition position, double pixel) const
{
    const QRect plot = plotRect();
    const ChartAxis& a = axis(position);
    const double range = a.maximum() - a.minimum();
    if (a.isHorizontal())
        return plot.width() == 0 ? a.minimum() : a.minimum() + (pixel - plot.x()) / plot.width() * range;
    return plot.height() == 0 ? a.minimum() : a.minimum() + (plot.y() + plot.height() - pixel) / plot.height() * range;
}

// ---------------------------------------------------------------------------------------------
// Zoom and scroll

void Chart::zoomToRect(const QRect& pixels)
{
    const QRect plot = plotRect();
    // Widening the plot by one pixel lets the area reach x + width, the pixel where an axis
    // maximum lies, since QRect::right() is x + width − 1.
    const QRect area = pixels.normalized().intersected(plot.adjusted(0, 0, 1, 1));
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // Map all four edges before touching any axis: changing a range moves the plot area.
    const double x0 = area.x();
    const double x1 = area.x() + area.width();
    // The bottom pixel edge maps to the smaller vertical value, so y0 is the lower edge.
    const double y0 = area.y() + area.height();
    const double y1 = area.y();
    Range next[4];
    for (AxisPosition p : {AxisPosition::Left, AxisPosition::Bottom, AxisPosition::Top, AxisPosition::Right}) {
        const bool horizontal = axis(p).isHorizontal();
        next[static_cast<int>(p)] = {valueAt(p, horizontal ? x0 : y0), valueAt(p, horizontal ? x1 : y1)};
    }
    for (AxisPosition p : {AxisPosition::Left, AxisPosition::Bottom, AxisPosition::Top, AxisPosition::Right}) {
        ChartAxis& a = axis(p);
        // Only the first of nested zooms saves the range; later zooms keep the one from before any
        // zoom.
        if (!zoomed_) {
            a.unzoomed_minimum_ = a.minimum_;
            a.unzoomed_maximum_ = a.maximum_;
        }
        // Assigned directly, because the setters would also overwrite the saved unzoomed range.
        a.minimum_ = next[static_cast<int>(p)].minimum;
        a.maximum_ = next[static_cast<int>(p)].maximum;
    }
    zoomed_ = true;
    changed();
}

void Chart::undoZoom()
{
    if (!zoomed_)
        return;
    for (AxisPosition p : {AxisPosition::Left, AxisPosition::Bottom, AxisPosition::Top, AxisPosition::Right}) {
        ChartAxis& a = axis(p);
        a.minimum_ = a.unzoomed_minimum_;
        a.maximum_ = a.unzoomed_maximum_;
    }
    zoomed_ = false;
    changed();
}

void Chart::scrollByPixels(QPoint delta)
{
    const QRect plot = plotRect();
    // The plot is taken once, before any range moves, so every axis converts with the same size.
    if (delta.isNull())
        return;
    for (AxisPosition p : {AxisPosition::Left, AxisPosition::Bottom, AxisPosition::Top, AxisPosition::Right}) {
        ChartAxis& a = axis(p);
        const double range = a.maximum() - a.minimum();
        double shift = 0;
        // Dragging to the right brings smaller X values into view; dragging down, larger Y values.
        if (a.isHorizontal() && plot.width() > 0)
            shift = -delta.x() * range / plot.width();
        else if (!a.isHorizontal() && plot.height() > 0)
            shift = delta.y() * range / plot.height();
        a.minimum_ += shift;
        a.maximum_ += shift;
    }
    changed();
}

void Chart::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A left press outside the plot goes to QWidget; a right press anywhere starts scrolling.
    if (event->button() == Qt::LeftButton && plotRect().contains(at)) {
        drag_ = Drag::Zoom;
    } else if (event->button() == Qt::RightButton) {
        drag_ = Drag::Scroll;
    } else {
        QWidget::mousePressEvent(event);
        return;
    }
    // drag_start_ anchors the zoom rectangle; drag_last_ lets a scroll apply only the movement
    // since the previous event.
    drag_start_ = at;
    drag_last_ = at;
    event->accept();
}

void Chart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (drag_ == Drag::Zoom) {
        drag_last_ = at;
        update();
    } else if (drag_ == Drag::Scroll) {
        // Applying only the step since the last event keeps the total shift equal to the total
        // mouse travel.
        scrollByPixels(at - drag_last_);
        drag_last_ = at;
    } else {
        QWidget::mouseMoveEvent(event);
    }
}

void Chart::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (drag_ == Drag::Zoom && event->button() == Qt::LeftButton) {
        drag_ = Drag::None;
        const QPoint moved = at - drag_start_;
        // Both components must reach 16 down and right to zoom. A drag of 30 right and 10 down
        // does nothing; 5 right and 20 up undoes the zoom.
        if (moved.x() >= kMinimumDragPixels && moved.y() >= kMinimumDragPixels)
            zoomToRect(QRect(drag_start_, QSize(moved.x(), moved.y())));
        else if (moved.x() <= -kMinimumDragPixels || moved.y() <= -kMinimumDragPixels)
            undoZoom();
        update();
    } else if (drag_ == Drag::Scroll && event->button() == Qt::RightButton) {
        drag_ = Drag::None;
        // The movement between the last move event and the release is applied too.
        scrollByPixels(at - drag_last_);
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}

} // namespace korimo
