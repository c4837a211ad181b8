#include "chart/chart.h"
#include "chart/chart_style.h"
#include "chart/curve.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using korimo::Chart;
using korimo::ChartOverlay;
namespace style = korimo::chart::style;

// A 28-day cycle with a clear rise on day 15, menstruation on days 1 to 5 and intercourse on
// day 13, drawn on fixed axes.
void drawFixture(Chart& chart)
{
    chart.resize(Chart::kDefaultWidth, Chart::kDefaultHeight);
    chart.leftAxis().setMinMax(35.9, 37.1);
    chart.bottomAxis().setMaximum(29);
    chart.topAxis().setMaximum(29);
    const double t[] = {36.30, 36.20, 36.35, 36.30, 36.25, 36.30, 36.40, 36.35, 36.30, 36.25,
                        36.35, 36.30, 36.40, 36.35, 36.55, 36.60, 36.70, 36.65, 36.70, 36.75,
                        36.70, 36.65, 36.70, 36.75, 36.70, 36.65, 36.60, 36.50};
    for (int d = 1; d <= 28; ++d)
        chart.lineSeries().add(d, t[d - 1]);
    for (int d = 1; d <= 5; ++d)
        chart.pointSeries().add(d, 36.1, QStringLiteral("▲"));
    chart.pointSeries().add(13, 36.0, QStringLiteral("★"));
}

ChartOverlay coverlineAt(double level, double day)
{
    ChartOverlay overlay;
    overlay.level = level;
    overlay.levelLabel = QStringLiteral("覆盖线 36.40");
    overlay.day = day;
    return overlay;
}

int pixelsOf(const QImage& image, const QColor& colour, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
    return n;
}

// The fixture as the chart drew it before it could carry an overlay (offscreen, in the faces Korimo
// chooses, the tests' locale): with no overlay the chart must still be that picture, pixel for
// pixel, whatever other fonts the machine has.
QImage pictureWithoutOverlay()
{
    return QImage(QStringLiteral(KORIMO_CHART_TEST_DATA "/chart_without_overlay.png"))
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(ChartOverlay, WithoutAnOverlayTheChartIsThePictureItWasBefore)
{
    const QImage before = pictureWithoutOverlay();
    ASSERT_FALSE(before.isNull());
    Chart chart;
    drawFixture(chart);
    EXPECT_EQ(chart.renderImage(), before);

    // An overlay shown and taken away again leaves nothing behind.
    chart.setOverlay(coverlineAt(36.4, 15));
    EXPECT_NE(chart.renderImage(), before);
    chart.clearOverlay();
    EXPECT_EQ(chart.renderImage(), before);
}

TEST(ChartOverlay, TheLevelIsADashedLineAcrossThePlotAreaAtItsValue)
{
    Chart chart;
    drawFixture(chart);
    chart.setOverlay(coverlineAt(36.4, 15));
    const QImage image = chart.renderImage();
    const QRect plot = chart.plotRect();
    const int y = static_cast<int>(std::floor(chart.mapToPixel(0, 36.4).y()));
    const QRect row(plot.left() + 4, y - 1, plot.width() - 8, 3);
    const int along = pixelsOf(image, style::overlay(), row);
    // Dashed: most of the way across, but not all of it.
    EXPECT_GT(along, plot.width() / 2);
    EXPECT_LT(along, 3 * (plot.width() - 8));
    // Nothing purple far from the line outside the label and the day's line.
    const QRect below(plot.left() + 4, y + 20, chart.mapToPixel(14, 0).x() - plot.left() - 8, 30);
    EXPECT_EQ(pixelsOf(image, style::overlay(), below), 0);
}

TEST(ChartOverlay, TheDayIsAVerticalLineFromTopToBottomOfThePlotArea)
{
    Chart chart;
    drawFixture(chart);
    ChartOverlay overlay;
    overlay.day = 15;
    chart.setOverlay(overlay);
    const QImage image = chart.renderImage();
    const QRect plot = chart.plotRect();
    const int x = static_cast<int>(std::floor(chart.mapToPixel(15, 0).x()));
    const QRect column(x - 1, plot.top() + 4, 3, plot.height() - 8);
    EXPECT_GT(pixelsOf(image, style::overlay(), column), plot.height() / 3);
    // No level was given: no line across.
    EXPECT_EQ(pixelsOf(image, style::overlay(),
                       QRect(plot.left() + 4, plot.top() + 4, x - plot.left() - 12, plot.height() - 8)),
              0);
}

TEST(ChartOverlay, TheLevelCarriesItsLabel)
{
    Chart chart;
    drawFixture(chart);
    ChartOverlay unlabelled = coverlineAt(36.4, 15);
    unlabelled.levelLabel.clear();
    chart.setOverlay(unlabelled);
    const QImage plain = chart.renderImage();
    chart.setOverlay(coverlineAt(36.4, 15));
    const QImage labelled = chart.renderImage();
    // The label stands above the line at the right end of the plot area.
    const QRect plot = chart.plotRect();
    const int line = static_cast<int>(std::floor(chart.mapToPixel(0, 36.4).y()));
    const QRect label(plot.right() - 120, line - 20, 118, 18);
    int changed = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            changed += labelled.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
    EXPECT_GT(changed, 100);
}

TEST(ChartOverlay, ClearingTheCurveDropsTheOverlay)
{
    Chart chart;
    drawFixture(chart);
    chart.setOverlay(coverlineAt(36.4, 15));
    korimo::clearCurve(chart);
    EXPECT_TRUE(chart.overlay().isEmpty());
}

TEST(ChartOverlay, APageDrawnAtAnotherScaleShowsTheOverlayToo)
{
    // A printed page is the same drawing scaled into the page's rectangle.
    Chart chart;
    drawFixture(chart);
    QImage page(2 * Chart::kDefaultWidth, 2 * Chart::kDefaultHeight, QImage::Format_RGB32);
    const auto purpleOnPage = [&] {
        page.fill(Qt::white);
        QPainter painter(&page);
        chart.paint(painter, page.rect());
        painter.end();
        return pixelsOf(page, style::overlay(), page.rect());
    };
    EXPECT_EQ(purpleOnPage(), 0);
    chart.setOverlay(coverlineAt(36.4, 15));
    EXPECT_GT(purpleOnPage(), 2 * Chart::kDefaultWidth);
}
