#include "records/cycle_editing.h"

#include "core/cycle_length.h"
#include "core/error.h"
#include "data/connection.h"
#include "data/cycle_store.h"
#include "data/query.h"
#include "data/transaction.h"
#include "platform/dialogs.h"

#include <QVariant>

#include <vector>

namespace korimo::records {
namespace {

const QString kId = QStringLiteral("编号");
const QString kStart = QStringLiteral("起始日期");
const QString kDays = QStringLiteral("天数");

// Deletes the current cycle's day records and the cycle row in one transaction. On failure
// everything is rolled back and the error passed on. The row leaves through the cycles list, so
// that the list drops it where it stands.
void removeCycleWithDays(const CycleContext& c)
{
    const qint64 id = currentCycleId(c.cycles);
    const int rowsBefore = c.cycles.rowCount();
    try {
        Transaction transaction(c.connection);
        CycleStore(c.connection).removeDaysOf(id);
        c.cycles.remove();
        transaction.commit();
    } catch (...) {
        // The row may already have left the list when the commit failed; the database has it
        // back after the rollback, so the list must show it again.
        if (c.cycles.rowCount() != rowsBefore)
            c.cycles.requery();
        throw;
    }
    if (c.cycleDeleted)
        c.cycleDeleted(id);
}

// The current cycle row as it was typed, for when its save is rolled back: the list must neither
// show a cycle the file does not hold nor lose what was typed.
struct TypedCycle {
    Query::State state;
    qint64 id;
    std::vector<QVariant> values;
};

TypedCycle typedCycle(Query& cycles)
{
    TypedCycle typed{cycles.state(), currentCycleId(cycles), {}};
    for (int column = 0; column < cycles.fieldCount(); ++column)
        typed.values.push_back(cycles.value(cycles.currentIndex(), column));
    return typed;
}

void setValue(Field field, const QVariant& value)
{
    if (value.isNull()) {
        field.clear();
        return;
    }
    switch (field.type()) {
    case FieldType::Integer: field.setAsInteger(value.toLongLong()); break;
    case FieldType::Float: field.setAsFloat(value.toDouble()); break;
    case FieldType::DateTime: field.setAsDateTime(value.toDouble()); break;
    case FieldType::Text: field.setAsText(value.toString()); break;
    }
}

// Reads the list again, as the rollback left the file, and puts the typed row back: a new row as
// a new row again, a stored one with its typed changes. Whatever fails here stays unsaid: the
// error that rolled the save back is the one the user is to read.
void restoreTyped(Query& cycles, const TypedCycle& typed)
{
    try {
        cycles.requery();
        if (typed.state == Query::State::Insert)
            cycles.append();
        else if (!cycles.locate(kId, {typed.id}))
            return;
        const int id = cycles.fieldIndex(kId);
        for (int column = 0; column < cycles.fieldCount(); ++column) {
            const QVariant& value = typed.values[static_cast<size_t>(column)];
            if (column != id && cycles.value(cycles.currentIndex(), column) != value)
                setValue(cycles.field(column), value);
        }
    } catch (...) {
    }
}

// Gives the stored current cycle exactly one day record for each of its days, dated from its start.
void writeDays(Connection& connection, Query& cycles)
{
    CycleStore(connection)
        .giveDays(cycles.fieldByName(kId).asInteger(), cycles.fieldByName(kStart).asDateTime(),
                  static_cast<int>(cycles.fieldByName(kDays).asInteger()));
}

} // namespace

void checkCycleRow(Query& cycles)
{
    if (cycles.fieldIndex(kDays) < 0)
        return;
    const Field days = cycles.fieldByName(kDays);
    if (days.isNull())
        return;
    if (days.asInteger() > kLongestCycle)
        throw Refusal(kTooManyDays);
    if (days.asInteger() < kShortestCycle)
        throw Refusal(kDaysOutOfRange);
}

qint64 currentCycleId(Query& cycles)
{
    if (!cycles.isOpen() || cycles.fieldIndex(kId) < 0)
        return 0;
    return cycles.fieldByName(kId).asInteger();
}

void addCycle(Query& cycles)
{
    if (cycles.state() == Query::State::Insert)
        return;
    cycles.append();
}

bool saveCycle(QWidget* parent, const CycleContext& c)
{
    Query& cycles = c.cycles;
    auto& dialogs = platform::dialogs();
    if (cycles.fieldByName(kStart).asText().isEmpty()) {
        dialogs.message(parent, kEnterStartDate);
        return false;
    }
    const qint64 typedDays = cycles.fieldByName(kDays).asInteger();
    if (typedDays == 0) {
        dialogs.message(parent, kEnterDays);
        return false;
    }
    if (typedDays > 100) {
        dialogs.message(parent, kTooManyDays);
        return false;
    }
    // A negative length would store the cycle and then delete all of its day records.
    if (typedDays < 0) {
        dialogs.message(parent, kDaysOutOfRange);
        return false;
    }

    const TypedCycle typed = typedCycle(cycles);
    bool posted = false;
    try {
        // The cycle row and its day records are stored together or not at all: a cycle of 100 days
        // with 95 day records, or day records dated from a start its row does not hold, is what a
        // kill or a full disk halfway would leave otherwise.
        Transaction transaction(c.connection);
        if (cycles.state() == Query::State::Browse)
            cycles.edit();
        cycles.post();
        posted = true;
        writeDays(c.connection, cycles);
        transaction.commit();
    } catch (...) {
        if (posted)
            restoreTyped(cycles, typed);
        throw;
    }

    c.selectCurrentCycle();
    if (c.records.isOpen())
        c.records.requery();
    return true;
}

void deleteCycle(QWidget* parent, const CycleContext& c)
{
    auto& dialogs = platform::dialogs();
    if (currentCycleId(c.cycles) == 0) {
        dialogs.message(parent, kNothingToDelete);
        return;
    }
    if (!dialogs.confirm(parent, kConfirmDelete))
        return;
    try {
        removeCycleWithDays(c);
    } catch (const std::exception&) {
        dialogs.message(parent, kDeleteFailed);
        return;
    }
    c.cycles.requery();
    if (c.records.isOpen())
        c.records.requery();
    c.selectCurrentCycle();
}

void deleteCycleFromGrid(const CycleContext& c)
{
    if (!c.cycles.isOpen() || c.cycles.rowCount() == 0)
        return;
    if (c.cycles.state() == Query::State::Insert) {
        c.cycles.remove(); // a row never stored has no day records
        return;
    }
    removeCycleWithDays(c);
}

} // namespace korimo::records
