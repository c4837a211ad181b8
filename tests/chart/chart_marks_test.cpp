/*
 * Tests the value labels drawn by each reading, along with the markers' labels and parts of the
 * overlay. Helpers fill a chart with a crowded or a textbook cycle. Tests then read the label
 * boxes from markRects(), where an empty box is a label the chart does not show, and check them
 * for overlap and placement. Other tests sample pixels of renderImage() to compare the screen look
 * with the Legible look meant for paper. Further tests check that the fertile band is filled or
 * hatched only over its days, and that a hollow day becomes a white ring on the line.
 */
#include "chart/chart.h"
#include "chart/chart_style.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using korimo::Chart;
using korimo::ChartBand;
using korimo::ChartMarkStyle;
using korimo::ChartOverlay;
namespace style = korimo::chart::style;

// A chart the way the draw command leaves it for a cycle of `days` days: menstruation on the first
// five, intercourse every fourth day, the markers under the lowest reading.
void drawCycle(Chart& chart, const std::vector<double>& readings)
{
    // The day axes run from 0 to days + 1, so the first and last readings stand inside the plot
    // rather than on its edges.
    const auto days = static_cast<int>(readings.size());
    chart.resize(Chart::kDefaultWidth, Chart::kDefaultHeight);
    chart.leftAxis().setMinMax(35.9, 37.1);
    chart.bottomAxis().setMinMax(0, days + 1);
    chart.topAxis().setMinMax(0, days + 1);
    for (int d = 1; d <= days; ++d) {
        // Day d is stored at index d - 1.
        chart.lineSeries().add(d, readings[static_cast<std::size_t>(d - 1)]);
        if (d <= 5)
            chart.pointSeries().add(d, 36.0, QStringLiteral("▲"));
        if (d % 4 == 0)
            chart.pointSeries().add(d, 35.95, QStringLiteral("★"));
    }
}

// Readings that jump up and down from day to day, as a restless sleeper's do, low then high: the
// values' labels crowd each other whatever the length.
std::vector<double> restless(int days)
{
    std::vector<double> t;
    for (int d = 1; d <= days; ++d)
        t.push_back((d > days / 2 ? 36.65 : 36.25) + (d % 2 == 0 ? 0.1 : 0) + (d % 3 == 0 ? 0.05 : 0));
    return t;
}

// The 28 days of a textbook cycle: low, then a clear rise on day 15.
std::vector<double> textbook()
{
    return {36.30, 36.20, 36.35, 36.30, 36.25, 36.30, 36.40, 36.35, 36.30, 36.25, 36.35, 36.30, 36.40, 36.35,
            36.55, 36.60, 36.70, 36.65, 36.70, 36.75, 36.70, 36.65, 36.70, 36.75, 36.70, 36.65, 36.60, 36.50};
}

// Keeps only the labels the chart shows; a hidden label's box is empty.
std::vector<QRectF> shown(const std::vector<QRectF>& boxes)
{
    std::vector<QRectF> out;
    for (const QRectF& b : boxes)
        if (!b.isEmpty())
            out.push_back(b);
    return out;
}

// Compares every pair, which stays cheap for the at most 100 boxes used here.
bool anyTwoIntersect(const std::vector<QRectF>& boxes)
{
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].intersects(boxes[j]))
                return true;
    return false;
}

int grey(QRgb c)
{
    return qGray(c);
}

// A pixel with no colour of its own: white, black or a grey between them.
bool neutral(QRgb c)
{
    // Allows up to 8 levels between channels so that antialiased edges still count as grey.
    return std::abs(qRed(c) - qGreen(c)) <= 8 && std::abs(qGreen(c) - qBlue(c)) <= 8;
}

TEST(ChartMarks, OnPaperNoTwoValuesOverlapAndEachStandsInThePlotArea)
{
    for (const int days : {45, 60, 100}) {
        SCOPED_TRACE(days);
        Chart chart;
        drawCycle(chart, restless(days));
        // The cycle is crowded: on the screen's look, labels run into each other.
        ASSERT_TRUE(anyTwoIntersect(chart.markRects()));

        chart.setMarkStyle(ChartMarkStyle::Legible);
        const std::vector<QRectF> boxes = chart.markRects();
        // The chart reports one box per reading, shown or not, so box i belongs to point i.
        ASSERT_EQ(boxes.size(), static_cast<std::size_t>(days));
        const std::vector<QRectF> labels = shown(boxes);
        EXPECT_FALSE(anyTwoIntersect(labels));
        // Crowded as it is, more than every third value finds a place.
        EXPECT_GT(labels.size() * 3, static_cast<std::size_t>(days));
        for (const QRectF& box : labels)
            EXPECT_TRUE(QRectF(chart.plotRect()).contains(box));
    }
}

TEST(ChartMarks, OnPaperEveryValueOfATextbookCycleIsShownAboveOrBelowItsPoint)
{
    Chart chart;
    drawCycle(chart, textbook());
    chart.setMarkStyle(ChartMarkStyle::Legible);
    const std::vector<QRectF> boxes = chart.markRects();
    // In the textbook cycle nothing is hidden. Each label is centred on its point's X within half
    // a pixel, and sits above or below the point without covering it.
    ASSERT_EQ(shown(boxes).size(), boxes.size());
    EXPECT_FALSE(anyTwoIntersect(boxes));
    for (int i = 0; i < chart.lineSeries().count(); ++i) {
        const QPointF at = chart.mapToPixel(chart.lineSeries().point(i).x, chart.lineSeries().point(i).y);
        EXPECT_NEAR(boxes[static_cast<std::size_t>(i)].center().x(), at.x(), 0.5) << i;
        EXPECT_FALSE(boxes[static_cast<std::size_t>(i)].contains(at)) << "the label leaves its point free";
    }
}

// Printed in black and white, a value on light grey or crossed by a line in colour is hard to read:
// on paper each stands black on white.
TEST(ChartMarks, OnPaperEachValueIsBlackOnWhite)
{
    Chart chart;
    drawCycle(chart, restless(60));
    // A level line with its label, a day line and a band put coloured ink behind labels, so that
    // both looks are tested over more than the background.
    ChartOverlay overlay;
    overlay.level = 36.45;
    overlay.levelLabel = QStringLiteral("覆盖线 36.45");
    overlay.day = 31;
    overlay.fertileBand = ChartBand{25, 31, false};
    chart.setOverlay(overlay);
    // Checks every shown box one pixel in from its edge, to skip the frame, and clipped to the
    // image. A box looks printed when all its pixels are neutral, its commonest colour is pure
    // white, and some pixel is darker than grey 128. It returns false at the first box that
    // differs from the expectation. It needs at least one box, so an empty list cannot pass.
    const auto looksPrinted = [&chart](bool expectPrinted) {
        const QImage image = chart.renderImage();
        int checked = 0;
        for (const QRectF& box : shown(chart.markRects())) {
            const QRect inner = box.toAlignedRect().adjusted(1, 1, -1, -1) & image.rect();
            std::map<QRgb, int> counts;
            int darkest = 255;
            bool allNeutral = true;
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    ++counts[c];
                    darkest = std::min(darkest, grey(c));
                    allNeutral = allNeutral && neutral(c);
                }
            const auto commonest = std::max_element(counts.begin(), counts.end(),
                                                    [](const auto& a, const auto& b) { return a.second < b.second; });
            const bool printed = allNeutral && commonest->first == QColor(Qt::white).rgb() && darkest < 128;
            if (printed != expectPrinted)
                return false;
            ++checked;
        }
        return checked > 0;
    };
    // The screen's look: blue in a light frame over the tinted background.
    EXPECT_TRUE(looksPrinted(false));
    // The same chart and overlay: only the mark style changes between the two checks.
    chart.setMarkStyle(ChartMarkStyle::Legible);
    EXPECT_TRUE(looksPrinted(true));
}

TEST(ChartMarks, OnPaperTheMarkersLabelsAreBlackOnWhiteAndNoValueCoversThem)
{
    Chart chart;
    drawCycle(chart, restless(100));
    chart.setMarkStyle(ChartMarkStyle::Legible);
    const QImage image = chart.renderImage();
    const std::vector<QRectF> labels = shown(chart.markRects());
    for (int i = 0; i < chart.pointSeries().count(); ++i) {
        const korimo::ChartPoint& p = chart.pointSeries().point(i);
        // Markers map X on the top axis, as the point series does.
        const QPointF at = chart.mapToPixel(p.x, p.y, korimo::AxisPosition::Top);
        // The square, and a label's height above it.
        const QRectF marker(at.x() - 6, at.y() - 20, 12, 26);
        for (const QRectF& box : labels)
            EXPECT_FALSE(box.intersects(marker.adjusted(2, 2, -2, -2))) << i;
        // A pixel 4 left of and 16 above the marker's centre, inside its label's box, must be pure
        // white.
        EXPECT_EQ(image.pixel(static_cast<int>(at.x()) - 4, static_cast<int>(at.y()) - 16), QColor(Qt::white).rgb())
            << "beside the glyph, inside the label's box: " << i;
    }
}

int pixelsOf(const QImage& image, QRgb colour, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

TEST(ChartBand, ShadesItsDaysOverThePlotsHeightFilledOrHatchedWhenEstimated)
{
    struct Case {
        const char* what;
        bool estimated;
    };
    for (const Case c : {Case{"found", false}, Case{"estimated", true}}) {
        SCOPED_TRACE(c.what);
        Chart chart;
        drawCycle(chart, textbook());
        ChartOverlay overlay;
        overlay.fertileBand = ChartBand{9, 15, c.estimated};
        chart.setOverlay(overlay);
        const QImage image = chart.renderImage();
        const QRect plot = chart.plotRect();
        // A band over days 9 to 15 reaches half a day beyond each end, from 8.5 to 15.5. Rounding
        // inward with ceil and floor keeps the sampled strip inside it.
        const int from = static_cast<int>(std::ceil(chart.mapToPixel(8.5, 0).x()));
        const int to = static_cast<int>(std::floor(chart.mapToPixel(15.5, 0).x()));
        // The strip is one pixel in from each side of the band and 4 from the plot's top and
        // bottom. The strips before and after keep about 6 pixels from the band, so antialiased
        // edges are not counted.
        const QRect inside(from + 1, plot.top() + 4, to - from - 2, plot.height() - 8);
        const QRect before(plot.left() + 4, plot.top() + 4, from - plot.left() - 10, plot.height() - 8);
        const QRect after(to + 6, plot.top() + 4, plot.right() - to - 10, plot.height() - 8);
        const QRgb fill = style::bandFill().rgb();
        const QRgb hatch = style::band().rgb();
        // Hatching must cover more than a twentieth but less than half of the strip, with no fill
        // pixel. A found band must fill more than half of it.
        if (c.estimated) {
            const int hatched = pixelsOf(image, hatch, inside);
            EXPECT_GT(hatched, inside.width() * inside.height() / 20);
            EXPECT_LT(hatched, inside.width() * inside.height() / 2) << "hatched, not filled";
            EXPECT_EQ(pixelsOf(image, fill, inside), 0);
        } else {
            EXPECT_GT(pixelsOf(image, fill, inside), inside.width() * inside.height() / 2);
        }
        for (const QRect& outside : {before, after}) {
            EXPECT_EQ(pixelsOf(image, fill, outside), 0);
            EXPECT_EQ(pixelsOf(image, hatch, outside), 0);
        }
        // Behind the curve: the line runs over it in its own colour.
        EXPECT_GT(pixelsOf(image, style::red().rgb(), inside), 0);
    }
}

// Day 10's reading is 36.25 and day 11's is 36.35, as in the textbook cycle.
TEST(ChartHollowDays, ADaysReadingIsARingOnTheLine)
{
    Chart chart;
    drawCycle(chart, textbook());
    const QPointF day10 = chart.mapToPixel(10, 36.25);
    const QPointF day11 = chart.mapToPixel(11, 36.35);
    const auto centre = [](const QImage& image, QPointF at) {
        return image.pixel(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
    };
    const QImage plain = chart.renderImage();
    EXPECT_NE(centre(plain, day10), QColor(Qt::white).rgb()) << "the line runs through the point";

    ChartOverlay overlay;
    overlay.hollowDays = {10};
    chart.setOverlay(overlay);
    // Naming hollow days alone is enough to make the overlay non-empty.
    EXPECT_FALSE(chart.overlay().isEmpty());
    const QImage hollow = chart.renderImage();
    EXPECT_EQ(centre(hollow, day10), QColor(Qt::white).rgb());
    // Ringed in the line's colour.
    int red = 0;
    // Counts line-red pixels in the 11 by 11 square around the point; more than 6 make the ring.
    for (int dx = -5; dx <= 5; ++dx)
        for (int dy = -5; dy <= 5; ++dy)
            red += hollow.pixel(static_cast<int>(day10.x()) + dx, static_cast<int>(day10.y()) + dy)
                    == style::red().rgb()
                ? 1
                : 0;
    EXPECT_GT(red, 6);
    // Only the named day changes: day 11's centre keeps the colour it had without the overlay.
    EXPECT_EQ(centre(hollow, day11), centre(plain, day11)) << "the other days as they were";
}

} // namespace
