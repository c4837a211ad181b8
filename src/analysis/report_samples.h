#pragma once

#include "analysis/report_layout.h"

class QPainter;

namespace korimo::analysis {

// Draws a sample of what the report's charts show into `target` (the painter's pixels), in the
// chart's own colours and at the thickness the chart has on the page, `pixelsPerMm` saying how many
// pixels a millimetre is.
void drawChartSample(QPainter& painter, const QRectF& target, ChartSample sample, double pixelsPerMm);

} // namespace korimo::analysis
