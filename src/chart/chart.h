#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QFontMetrics;
class QPainter;

namespace korimo {

class Chart;

enum class AxisPosition { Left, Bottom, Top, Right };

// One axis of the chart. Its range is whatever the caller (or the user's zoom and scroll) set; the
// chart never fits it to the data. The increment is the configured label step, which the chart
// only grows when the labels would not fit.
class ChartAxis {
public:
    ChartAxis(const ChartAxis&) = delete;
    ChartAxis& operator=(const ChartAxis&) = delete;

    AxisPosition position() const { return position_; }
    bool isHorizontal() const { return position_ == AxisPosition::Bottom || position_ == AxisPosition::Top; }

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double increment() const { return increment_; }
    bool isVisible() const { return visible_; }

    void setMinMax(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setIncrement(double increment);
    void setVisible(bool visible);

private:
    friend class Chart;
    ChartAxis(Chart* owner, AxisPosition position, double minimum, double maximum, double increment, bool visible);

    Chart* owner_;
    AxisPosition position_;
    double minimum_;
    double maximum_;
    double increment_;
    bool visible_;
    // The range Chart::undoZoom() returns to.
    double unzoomed_minimum_;
    double unzoomed_maximum_;
};

struct ChartPoint {
    double x = 0;
    double y = 0;
    QString label;
    QColor color;
};

// A series of points kept in ascending X order; a point whose X equals existing ones goes after
// them, so points added in order keep that order.
class ChartSeries {
public:
    enum class Kind {
        Line,  // a line through the points; each point shows its Y value as a mark
        Points // separate squares; each point shows its label as a mark
    };

    ChartSeries(const ChartSeries&) = delete;
    ChartSeries& operator=(const ChartSeries&) = delete;

    Kind kind() const { return kind_; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // The axis that carries the X values: bottom or top. Y always runs on the left axis.
    AxisPosition horizontalAxis() const { return horizontal_axis_; }
    void setHorizontalAxis(AxisPosition axis);

    // Adds a point and returns its index. An invalid colour (the default) means the series colour.
    int add(double x, double y, const QString& label = QString(), const QColor& color = QColor());
    void clear();
    int count() const { return static_cast<int>(points_.size()); }
    // Throws std::out_of_range for an index outside 0 .. count() - 1.
    const ChartPoint& point(int index) const;

private:
    friend class Chart;
    ChartSeries(Chart* owner, Kind kind, const QColor& color, AxisPosition horizontalAxis);

    Chart* owner_;
    Kind kind_;
    QColor color_;
    AxisPosition horizontal_axis_;
    std::vector<ChartPoint> points_;
};

// A stretch of days of the bottom axis, from the left edge of its first day to the right edge of
// its last (half a day either side of their points), with its label at the top.
struct ChartBand {
    int firstDay = 0;
    int lastDay = 0;
    // Reckoned from elsewhere rather than shown by this curve: hatched instead of filled, so that
    // the difference survives a print in black and white.
    bool estimated = false;
    QString label = {};
};

// A line from the top to the bottom of the plot area at a day, its label at the top beside it.
struct ChartDayLine {
    double day = 0;
    QString label;
};

// What is laid over the plot area to point at something in the curve. The chart only draws it;
// what it means is for the caller to work out. An empty overlay draws nothing at all, so the chart
// looks exactly as it does without one.
struct ChartOverlay {
    // A dashed line across the plot area at this value of the left axis, with its label at the
    // right end, above the line; drawn after everything else.
    std::optional<double> level;
    QString levelLabel;
    // A line from the top to the bottom of the plot area at this value of the bottom axis.
    std::optional<double> day;
    // A light band over the whole height of the plot area, behind the grid and the curve.
    std::optional<ChartBand> fertileBand;
    // Dash-dotted lines at days, each labelled.
    std::vector<ChartDayLine> dayLines;
    // The readings of the line on these days (X rounded to a whole day) are drawn as hollow
    // points: the line still runs through them.
    std::vector<int> hollowDays;

    bool isEmpty() const { return !level && !day && !fertileBand && dayLines.empty() && hollowDays.empty(); }
};

// How the values of the readings are labelled.
enum class ChartMarkStyle {
    // Blue, in a light dashed frame right above its point, whatever the frame overlaps: the look
    // of the screen, the picture file and the printed chart.
    Framed,
    // For paper that may be printed in black and white: black on a white box, with the day
    // markers' labels black on white too. Each label stands above or below its point, or one
    // step further, wherever it overlaps no other label and no marker, preferably where the line
    // does not run through it; one that finds no free place is left out.
    Legible,
};

// The temperature chart: a line series of readings and a point series of day markers on fixed
// axes, with the fixed look of the program (gradient background, title, foot key, grid, marks).
// Everything it shows is drawn by paint(), so the screen, a picture and a printed page are the
// same drawing at different scales.
// Mouse: left-drag a rectangle down and right to zoom into it, left-drag up or left to undo the
// zoom, right-drag to scroll. Zoom and scroll change the axis ranges.
class Chart : public QWidget {
    Q_OBJECT

public:
    // The size the main window gives the chart; the print layout is worked out from it.
    static constexpr int kDefaultWidth = 814;
    static constexpr int kDefaultHeight = 376;
    // A zoom rectangle must be at least this many pixels each way; shorter drags are ignored.
    static constexpr int kMinimumDragPixels = 16;

    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    ChartAxis& leftAxis() { return *left_; }
    ChartAxis& bottomAxis() { return *bottom_; }
    ChartAxis& topAxis() { return *top_; }
    ChartAxis& rightAxis() { return *right_; }
    const ChartAxis& leftAxis() const { return *left_; }
    const ChartAxis& bottomAxis() const { return *bottom_; }
    const ChartAxis& topAxis() const { return *top_; }
    const ChartAxis& rightAxis() const { return *right_; }
    ChartAxis& axis(AxisPosition position);
    const ChartAxis& axis(AxisPosition position) const;

    // The temperature line (red, X on the bottom axis) and the day markers (white squares, X on
    // the top axis).
    ChartSeries& lineSeries() { return *line_; }
    ChartSeries& pointSeries() { return *points_; }
    const ChartSeries& lineSeries() const { return *line_; }
    const ChartSeries& pointSeries() const { return *points_; }

    // The overlay drawn over the curve; empty unless set.
    const ChartOverlay& overlay() const { return overlay_; }
    void setOverlay(const ChartOverlay& overlay);
    void clearOverlay() { setOverlay(ChartOverlay()); }

    ChartMarkStyle markStyle() const { return mark_style_; }
    void setMarkStyle(ChartMarkStyle style);
    // Where the value of each point of the line is drawn, in widget pixels, in the order of the
    // line's points; an empty rectangle for a value that is not drawn.
    std::vector<QRectF> markRects() const;

    // Draws the whole chart as the screen shows it, scaled so that the widget's size fills
    // `target` (horizontal and vertical scale set independently). The painter's state is kept.
    void paint(QPainter& painter, const QRect& target) const;
    // The chart drawn into an RGB32 image of the widget's size.
    QImage renderImage() const;
    // Loads the faces and glyphs of the readings' values and the day markers' labels, which only
    // a drawn curve shows, so that the first paint of a curve only draws (see platform/warm_up.h).
    static void warmMarkFaces();

    // Geometry at the widget's current size, in widget pixels.
    // The plot area: the axes run along its edges; an axis' minimum maps to its left (or bottom)
    // edge and its maximum to left + width (or top).
    QRect plotRect() const;
    QRect titleRect() const;
    QRect footRect() const;
    // Where the point (x, y) is drawn, with X on the given horizontal axis and Y on the left axis.
    QPointF mapToPixel(double x, double y, AxisPosition horizontalAxis = AxisPosition::Bottom) const;
    // The axis value at a pixel coordinate along the axis.
    double valueAt(AxisPosition axis, double pixel) const;
    // The label step an axis shows at the current size and range, and its label values.
    double labelStep(AxisPosition axis) const;
    std::vector<double> labelValues(AxisPosition axis) const;

    // Zooming sets every axis to the part of its range that the rectangle (widget pixels, clipped
    // to the plot area) covers; its edges run from x to x + width and y to y + height, the way
    // mapToPixel() places an axis' ends. undoZoom() returns every axis to its range from before the
    // first zoom, except for what the program set since: a value set while zoomed is the one
    // undoing returns to, so that undoing shows what was drawn last, not what was zoomed into.
    void zoomToRect(const QRect& pixels);
    void undoZoom();
    bool isZoomed() const { return zoomed_; }
    // Moves the picture by `delta` pixels: every axis range shifts by the values it spans.
    void scrollByPixels(QPoint delta);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class ChartAxis;
    friend class ChartSeries;
    struct Layout;
    struct Range {
        double minimum;
        double maximum;
    };
    enum class Drag { None, Zoom, Scroll };

    Layout layout() const;
    void changed();

    // The steps of paint(), in widget pixels, in the order they are drawn.
    void paintBackground(QPainter& painter, const Layout& l) const; // gradient, title, foot key
    void paintGrid(QPainter& painter, const Layout& l) const;
    void paintAxes(QPainter& painter, const Layout& l) const; // plot frame, axis lines, ticks
    void paintAxisLabels(QPainter& painter, const Layout& l) const;
    void paintBand(QPainter& painter, const Layout& l) const;         // the overlay's band, if any
    void paintSeries(QPainter& painter, const Layout& l) const;       // the temperature line
    void paintHollowPoints(QPainter& painter, const Layout& l) const; // the overlay's hollow days
    void paintMarks(QPainter& painter, const Layout& l) const;        // the value of every reading
    void paintMarkers(QPainter& painter, const Layout& l) const;      // the day markers and their labels
    void paintOverlay(QPainter& painter, const Layout& l) const;      // the overlay's lines
    QPointF pixelOf(const Layout& l, const ChartSeries& s, const ChartPoint& p) const;
    // Where the readings' values go (markRects()) and the day markers' squares and label boxes.
    std::vector<QRectF> placeMarks(const Layout& l) const;
    QRect markerSquare(const Layout& l, const ChartPoint& p) const;
    QRectF markerLabelBox(const Layout& l, const ChartPoint& p, const QFontMetrics& metrics) const;

    std::unique_ptr<ChartAxis> left_;
    std::unique_ptr<ChartAxis> bottom_;
    std::unique_ptr<ChartAxis> top_;
    std::unique_ptr<ChartAxis> right_;
    std::unique_ptr<ChartSeries> line_;
    std::unique_ptr<ChartSeries> points_;
    ChartOverlay overlay_;
    ChartMarkStyle mark_style_ = ChartMarkStyle::Framed;

    bool zoomed_ = false;
    Drag drag_ = Drag::None;
    QPoint drag_start_;
    QPoint drag_last_;
};

} // namespace korimo
