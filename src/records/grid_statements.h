#pragma once

#include <QString>

namespace korimo::records {

// The statements of the main window's two grids, Q1 and Q2, as the program has always run them:
// what the grids show, rows the user types into and the grids store themselves. They are the only
// statements on Comment and Heat outside the data layer; every command reads and writes the two
// tables through CycleStore (data/cycle_store.h). scripts/check_tables.sh holds them to this file.

// The cycles grid: every cycle.
inline QString cyclesGridSql()
{
    return QStringLiteral("select * from Comment");
}

// The records grid: the days of the cycle drawn.
inline QString recordsGridSql(qint64 cycle)
{
    return QStringLiteral("select * from Heat where 编号=") + QString::number(cycle) + QStringLiteral(" order by 序号");
}

} // namespace korimo::records
