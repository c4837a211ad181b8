/*
 * Tests the day-record helpers on a CycleDatabase. toggleFlag swaps "－" and "√" in a flag column
 * of the current day and leaves the row in edit state. saveRecord posts the current day.
 * recordsReadOnly decides from the cycle id and the demonstration flag whether the records take
 * typing.
 */
#include "cycle_database.h"
#include "records/record_editing.h"

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::records;
using korimo::testing::CycleDatabase;

TEST(ToggleFlag, TurnsYesAndNoIntoEachOtherInTheFlagColumnsOnly)
{
    const struct {
        const char* field;
        const char* before;
        const char* after;
    } cases[] = {
        {"月经", "－", "√"}, {"月经", "√", "－"},  {"同房", "－", "√"},
        {"同房", "√", "－"}, {"月经", "是", "是"}, // other text stays
        {"同房", "", ""},    {"备注", "－", "－"}, // not a flag column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.before);
        CycleDatabase data;
        data.addCycle(QDate(2010, 1, 1), 2);
        const QString field = QString::fromUtf8(c.field);
        // The before text is posted, so toggleFlag starts from a stored value in browse state.
        data.records.edit();
        data.records.fieldByName(field).setAsText(QString::fromUtf8(c.before));
        data.records.post();
        toggleFlag(data.records, field);
        EXPECT_EQ(data.records.fieldByName(field).asText(), QString::fromUtf8(c.after));
    }
}

TEST(ToggleFlag, StoresNothingUntilTheDayIsSaved)
{
    CycleDatabase data;
    const qint64 id = data.addCycle(QDate(2010, 1, 1), 2);
    toggleFlag(data.records, QStringLiteral("月经"));
    // Until saveRecord posts it, the toggled value lives only in the query.
    EXPECT_EQ(data.records.state(), Query::State::Edit);
    EXPECT_EQ(data.storedDays(id)[0].menstruation, QStringLiteral("－"));
    saveRecord(data.records);
    EXPECT_EQ(data.records.state(), Query::State::Browse);
    EXPECT_EQ(data.storedDays(id)[0].menstruation, QStringLiteral("√"));
}

TEST(ToggleFlagAndSaveRecord, LeaveAnEmptyOrClosedListAlone)
{
    CycleDatabase data;
    // The fresh database has no cycle, so reopen left records closed.
    ASSERT_FALSE(data.records.isOpen());
    toggleFlag(data.records, QStringLiteral("月经"));
    saveRecord(data.records);
    EXPECT_FALSE(data.records.isOpen());

    // The list is open but empty, and neither helper may start a row in it.
    data.records.setSql(QStringLiteral("select * from Heat"));
    data.records.open();
    toggleFlag(data.records, QStringLiteral("月经"));
    saveRecord(data.records);
    EXPECT_EQ(data.records.rowCount(), 0) << "a row begun here would belong to no cycle";
    EXPECT_EQ(data.storedRows(QStringLiteral("select * from Heat")), 0);
}

TEST(SaveRecord, StoresTheCurrentDayChangedOrNot)
{
    CycleDatabase data;
    const qint64 id = data.addCycle(QDate(2010, 1, 1), 3);
    // Moves to day 2, whose reading is read back below at index 1.
    data.records.next();
    data.records.fieldByName(QStringLiteral("体温")).setAsFloat(36.55);
    saveRecord(data.records);
    EXPECT_EQ(data.storedDays(id)[1].temperature, 36.55);
    // A second save with nothing changed leaves the query in browse state and keeps the value.
    saveRecord(data.records);
    EXPECT_EQ(data.records.state(), Query::State::Browse);
    EXPECT_EQ(data.storedDays(id)[1].temperature, 36.55);
}

TEST(RecordsReadOnly, OnlyAStoredCycleOfTheWorkingDataTakesTyping)
{
    const struct {
        qint64 cycle;
        bool demonstration;
        bool readOnly;
    } cases[] = {{0, false, true}, {0, true, true}, {7, true, true}, {7, false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(recordsReadOnly(c.cycle, c.demonstration), c.readOnly) << c.cycle << c.demonstration;
}
