#pragma once

#include <QDate>

namespace korimo::platform {

// The calendar day the program takes as today. Everything that depends on the day (which cycle
// holds today, whether a cycle is still running, the first day a new cycle proposes) asks here,
// so that the whole program agrees on one day and tests can fix it.
QDate today();

// Fixes the day today() answers; an invalid date returns to the system clock.
void setToday(const QDate& date);

} // namespace korimo::platform
