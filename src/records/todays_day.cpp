#include "records/todays_day.h"

#include "data/cycle_store.h"
#include "data/query.h"
#include "data/values.h"

#include <cmath>

namespace korimo::records {

qint64 cycleHoldingDay(Connection& connection, const QDate& day)
{
    // A day record's date may carry the time of day of its cycle's start: the whole day counts.
    const double from = toDateTimeValue(day);
    return CycleStore(connection).cycleHoldingDate(from, from + 1);
}

int rowOfDay(const Query& records, const QDate& day)
{
    if (!records.isOpen())
        return -1;
    const int date = records.fieldIndex(QStringLiteral("日期"));
    if (date < 0)
        return -1;
    const double wanted = toDateTimeValue(day);
    for (int row = 0; row < records.recordCount(); ++row) {
        const QVariant value = records.value(row, date);
        if (!value.isNull() && std::floor(value.toDouble()) == wanted)
            return row;
    }
    return -1;
}

} // namespace korimo::records
