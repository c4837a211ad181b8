/*
 * The records grid's commands on the current day row: flipping the 月经 and 同房 flags between kYes
 * and kNo, adding or removing the disturbed mark in 备注, storing the row, deciding when the grid is
 * read-only, and judging a typed 体温 against the other readings the query holds. Toggling, marking
 * and saving do nothing on a closed query or one without rows.
 */
#include "records/record_editing.h"

#include "core/body_temperature.h"
#include "core/disturbed_reading.h"
#include "core/error.h"
#include "data/query.h"
#include "data/values.h"
#include "platform/dialogs.h"

#include <vector>

namespace korimo::records {
namespace {

const QString kTemperature = QStringLiteral("体温");
const QString kRemark = QStringLiteral("备注");

} // namespace

// Acts only when fieldName is one of the two flags; a value that is neither kYes nor kNo stays as
// it is, though the row is still put into edit, and nothing is posted here.
void toggleFlag(Query& records, const QString& fieldName)
{
    if (!records.isOpen() || records.rowCount() == 0)
        return;
    for (const QString& flag : {QStringLiteral("月经"), QStringLiteral("同房")}) {
        if (fieldName != flag)
            continue;
        records.edit();
        Field field = records.fieldByName(flag);
        const QString value = field.asText();
        if (value == kYes)
            field.setAsText(kNo);
        else if (value == kNo)
            field.setAsText(kYes);
    }
}

bool isMarkedDisturbed(Query& records)
{
    if (!records.isOpen() || records.rowCount() == 0)
        return false;
    return isDisturbed(records.fieldByName(kRemark).asText());
}

void toggleDisturbedMark(Query& records)
{
    if (!records.isOpen() || records.rowCount() == 0)
        return;
    const QString remark = records.fieldByName(kRemark).asText();
    records.edit();
    records.fieldByName(kRemark).setAsText(isDisturbed(remark) ? withoutDisturbedMark(remark)
                                                               : withDisturbedMark(remark));
    // Posted at once, unlike a toggled flag.
    records.post();
}

void saveRecord(Query& records)
{
    if (!records.isOpen() || records.rowCount() == 0)
        return;
    // A browsed row goes into edit first; a row already in Insert or Edit is posted as it stands.
    if (records.state() == Query::State::Browse)
        records.edit();
    records.post();
}

bool recordsReadOnly(qint64 currentCycleId, bool demonstration)
{
    // Id 0 covers a new row and an empty or closed cycles list.
    return currentCycleId == 0 || demonstration;
}

bool acceptTypedValue(QWidget* parent, const Query& records, const QString& fieldName, const QString& text)
{
    if (fieldName != kTemperature || !records.isOpen())
        return true;
    double value = 0.0;
    // Text that is no number is refused by the field itself, with its own message.
    if (text.trimmed().isEmpty() || !parseFloat(text, &value))
        return true;
    const int column = records.fieldIndex(kTemperature);
    // Every other row's reading, leaving out the current row's stored value and empty readings.
    std::vector<double> others;
    for (int row = 0; row < records.recordCount(); ++row) {
        const QVariant v = records.value(row, column);
        if (row != records.currentIndex() && !v.isNull())
            others.push_back(v.toDouble());
    }
    switch (checkReading(value, others)) {
    case ReadingCheck::NoReading:
    case ReadingCheck::Accepted: return true;
    case ReadingCheck::OutOfRange: throw Error(outOfRangeMessage(text));
    case ReadingCheck::OtherUnit: break;
    }
    // The user's answer becomes the result; false keeps the typed value out.
    return platform::dialogs().confirm(parent, otherUnitQuestion(text, *unitOfReadings(others)));
}

} // namespace korimo::records
