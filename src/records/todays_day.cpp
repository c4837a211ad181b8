#include "records/todays_day.h"

#include "data/connection.h"
#include "data/query.h"
#include "data/values.h"

#include <cmath>

namespace korimo::records {

qint64 cycleHoldingDay(Connection& connection, const QDate& day)
{
    // A day record's date may carry the time of day of its cycle's start: the whole day counts.
    Statement holding = connection.statement(QStringLiteral(
        "select Comment.编号 from Heat join Comment on Comment.编号 = Heat.编号"
        " where Heat.日期 >= ? and Heat.日期 < ? and Heat.序号 between 1 and Comment.天数"
        " order by Comment.起始日期 desc, Comment.编号 desc limit 1"));
    const double from = toDateTimeValue(day);
    holding.bind(1, from).bind(2, from + 1);
    return holding.step() ? holding.integer(0) : 0;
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
