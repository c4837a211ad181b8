#include "curve/draw_command.h"

#include "curve/cycle_curve.h"
#include "data/cycle_store.h"
#include "data/query.h"
#include "records/grid_statements.h"

#include <QApplication>
#include <QCursor>

namespace korimo {
namespace {

// The hourglass while the cycle is read from the database, whatever ends the read.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void drawCurve(Query& cycles, Query& records, Chart& chart)
{
    const qint64 id = cycles.fieldByName(QStringLiteral("编号")).asInteger();
    if (id == 0)
        return;

    records.close();
    records.setSql(records::recordsGridSql(id));
    records.open();
    // The grid has always been left on the cycle's last day once the curve is drawn.
    records.last();

    CycleRecord cycle;
    cycle.id = id;
    // The length as the list shows it, typed and not yet stored included.
    cycle.days = static_cast<int>(cycles.fieldByName(QStringLiteral("天数")).asInteger());
    {
        BusyCursor busy;
        cycle.records = CycleStore(cycles.connection()).daysOf(id);
    }
    drawCycleCurve(chart, cycle);
}

} // namespace korimo
