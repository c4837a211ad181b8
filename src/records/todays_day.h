#pragma once

#include <QDate>

namespace korimo {

class Connection;
class Query;

namespace records {

// The cycle whose day records hold the day (a day record dated that day, within the cycle's
// 天数); the latest by 起始日期 when several do. 0 when none does.
qint64 cycleHoldingDay(Connection& connection, const QDate& day);

// The row of the records list dated that day, -1 when none is.
int rowOfDay(const Query& records, const QDate& day);

} // namespace records
} // namespace korimo
