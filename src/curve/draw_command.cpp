#include "curve/draw_command.h"

#include "chart/chart.h"
#include "chart/curve.h"
#include "data/query.h"

#include <QApplication>
#include <QCursor>

namespace korimo {
namespace {

const QString kYes = QStringLiteral("√");

// The hourglass while the line is read from the database, whatever ends the read.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Refills the line from the readings query, one point per row in row order, and puts the query
// back on the row it stood on.
void reloadLine(ChartSeries& line, Query& readings)
{
    BusyCursor busy;
    line.clear();
    const int before = readings.currentIndex();
    const int count = readings.recordCount();
    if (count > 0) {
        readings.first();
        for (int i = 0; i < count; ++i) {
            line.add(readings.fieldByName(QStringLiteral("序号")).asFloat(),
                     readings.fieldByName(QStringLiteral("体温")).asFloat());
            readings.next();
        }
        readings.moveTo(before);
    }
}

} // namespace

void drawCurve(Query& cycles, Query& records, Query& readings, Query& scratch, Chart& chart)
{
    if (cycles.fieldByName(QStringLiteral("编号")).asInteger() == 0)
        return;
    const QString id = cycles.fieldByName(QStringLiteral("编号")).asText();

    scratch.close();
    scratch.setSql(QStringLiteral("select Max(体温) as MaxT,Min(体温) as MinT from Heat where 编号=") + id
                   + QStringLiteral(" and 体温>0"));
    scratch.open();
    const double maxT = scratch.fieldByName(QStringLiteral("MaxT")).asFloat();
    const double minT = scratch.fieldByName(QStringLiteral("MinT")).asFloat();

    records.close();
    records.setSql(QStringLiteral("select * from Heat where 编号=") + id + QStringLiteral(" order by 序号"));
    records.open();

    readings.close();
    readings.setSql(QStringLiteral("select * from Heat where 编号=") + id
                    + QStringLiteral(" and 体温>0 order by 序号"));
    readings.open();

    const double lower = fitCurveAxes(chart, cycles.fieldByName(QStringLiteral("天数")).asInteger(), minT, maxT);

    ChartSeries& markers = chart.pointSeries();
    markers.clear();
    const int n = records.recordCount();
    records.first();
    for (int i = 0; i < n; ++i) {
        addDayMarkers(markers, static_cast<double>(records.fieldByName(QStringLiteral("序号")).asInteger()),
                      records.fieldByName(QStringLiteral("月经")).asText() == kYes,
                      records.fieldByName(QStringLiteral("同房")).asText() == kYes, lower);
        records.next();
    }

    reloadLine(chart.lineSeries(), readings);
    readings.first();
}

} // namespace korimo
