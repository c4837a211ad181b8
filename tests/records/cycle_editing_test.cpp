/*
 * Tests the cycle commands that save, add and delete cycles, against a CycleDatabase, with
 * ScriptedDialogs recording each dialog. A row is typed into data.cycles as the grid would type
 * it, and the command runs with data.context(). The outcome is checked in the dialogs recorded, in
 * the rows read back from the file by path, and in the state of the cycles query itself. The
 * context's callbacks show whether a command asked to draw the current cycle or reported a deleted
 * id. Failures are provoked with SQL triggers that abort a chosen insert or delete.
 */
#include "cycle_database.h"
#include "data/values.h"
#include "error_of.h"
#include "records/cycle_editing.h"
#include "scripted_dialogs.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::records;
using korimo::testing::CycleDatabase;
using korimo::testing::ScriptedDialogs;
using korimo::testing::StoredDay;
using korimo::testing::TestDay;

namespace {

const QString kStart = QStringLiteral("起始日期");
const QString kDays = QStringLiteral("天数");

// A new row typed into the cycles list: the start date and the length as the grid would set them
// (an empty text leaves the field empty).
void typeNewCycle(Query& cycles, const QString& start, const QString& days)
{
    // The new row is started first, so both fields are set on the inserted row and not on the
    // current stored one.
    addCycle(cycles);
    if (!start.isEmpty())
        cycles.fieldByName(kStart).setAsText(start);
    if (!days.isEmpty())
        cycles.fieldByName(kDays).setAsText(days);
}

} // namespace

TEST(SaveCycle, GivesANewCycleOneDatedEmptyDayPerDayAndSelectsIt)
{
    CycleDatabase data;
    ScriptedDialogs dialogs;
    typeNewCycle(data.cycles, QStringLiteral("2010-01-30"), QStringLiteral("3"));
    ASSERT_TRUE(saveCycle(nullptr, data.context()));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(data.selections, 1);
    const std::vector<StoredDay> days = data.storedDays(currentCycleId(data.cycles));
    ASSERT_EQ(days.size(), 3u);
    // Three days from 2010-01-30 cross into February: the 30th, the 31st, then 2010-02-01.
    const QDate expected[] = {QDate(2010, 1, 30), QDate(2010, 1, 31), QDate(2010, 2, 1)};
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(days[d].number, d + 1);
        EXPECT_EQ(days[d].date, expected[d]);
        EXPECT_EQ(days[d].menstruation, QStringLiteral("－"));
        EXPECT_EQ(days[d].intercourse, QStringLiteral("－"));
        EXPECT_FALSE(days[d].temperature.has_value());
    }
}

TEST(SaveCycle, TheChecksRefuseBadLengthsAndAMissingStartDateFirst)
{
    struct Case {
        const char* start;
        const char* days;
        const QString* message; // nullptr: saved
    };
    // Lengths 1 and 100 are the accepted bounds. 0 and an empty text both count as no length, and
    // a negative one is out of range. A missing start date is reported even when the length is
    // also bad, so that check comes first.
    const Case cases[] = {
        {"2010-01-01", "100", nullptr},   {"2010-01-01", "1", nullptr},    {"2010-01-01", "101", &kTooManyDays},
        {"2010-01-01", "0", &kEnterDays}, {"2010-01-01", "", &kEnterDays}, {"2010-01-01", "-3", &kDaysOutOfRange},
        {"", "101", &kEnterStartDate},    {"", "", &kEnterStartDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.days);
        CycleDatabase data;
        ScriptedDialogs dialogs;
        typeNewCycle(data.cycles, QString::fromUtf8(c.start), QString::fromUtf8(c.days));
        const bool saved = saveCycle(nullptr, data.context());
        EXPECT_EQ(saved, c.message == nullptr);
        if (saved) {
            EXPECT_TRUE(dialogs.shown().empty());
            // One day row is stored per day, so "100" leaves 100 rows in Heat.
            EXPECT_EQ(data.storedRows(QStringLiteral("select * from Heat")), QString::fromUtf8(c.days).toInt());
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{*c.message});
            EXPECT_EQ(data.storedRows(QStringLiteral("select * from Comment")), 0) << "nothing stored";
            // A refused save keeps the typed row in insert state and unstored, ready to be
            // corrected.
            EXPECT_EQ(data.cycles.state(), Query::State::Insert) << "the typed row stays";
            EXPECT_EQ(data.cycles.rowCount(), 1);
            EXPECT_EQ(data.selections, 0);
        }
    }
}

TEST(SaveCycle, ShorteningAndLengtheningTrimAndCompleteTheDays)
{
    CycleDatabase data;
    std::vector<TestDay> temperatures(30, TestDay(36.5));
    // Day 29 gets a different reading, so the test can tell whether lengthening brings back a
    // trimmed day or makes a fresh one.
    temperatures[28] = TestDay(36.9);
    const qint64 id = data.addCycle(QDate(2010, 1, 1), 30, QStringLiteral("c"), temperatures);
    ScriptedDialogs dialogs;

    data.cycles.fieldByName(kDays).setAsInteger(28);
    ASSERT_TRUE(saveCycle(nullptr, data.context()));
    EXPECT_EQ(data.storedDays(id).size(), 28u);

    // Lengthening to 32 adds days 29 to 32 as new rows, each dated from the start (day 29 is
    // 2010-01-29).
    data.cycles.fieldByName(kDays).setAsInteger(32);
    ASSERT_TRUE(saveCycle(nullptr, data.context()));
    const std::vector<StoredDay> days = data.storedDays(id);
    ASSERT_EQ(days.size(), 32u);
    for (int d : {29, 30, 31, 32}) {
        const StoredDay& day = days[static_cast<size_t>(d - 1)];
        EXPECT_EQ(day.number, d);
        EXPECT_EQ(day.menstruation, QStringLiteral("－")) << d;
        EXPECT_EQ(day.intercourse, QStringLiteral("－")) << d;
        EXPECT_FALSE(day.temperature.has_value()) << "day 29 lost its reading: " << d;
        EXPECT_EQ(day.date, QDate(2010, 1, 1).addDays(d - 1));
    }
    EXPECT_EQ(days[27].temperature, 36.5);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(SaveCycle, ANewStartDateRedatesEveryDayAndKeepsItsReadings)
{
    CycleDatabase data;
    const qint64 id = data.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("c"), {36.4, 36.5, 36.6});
    ScriptedDialogs dialogs;
    data.cycles.fieldByName(kStart).setAsDateTime(toDateTimeValue(QDate(2011, 3, 5)));
    ASSERT_TRUE(saveCycle(nullptr, data.context()));
    const std::vector<StoredDay> days = data.storedDays(id);
    ASSERT_EQ(days.size(), 3u);
    for (int d = 0; d < 3; ++d) {
        // Each day keeps its number and reading and is dated start plus number minus one: 5, 6 and
        // 7 March 2011.
        EXPECT_EQ(days[d].date, QDate(2011, 3, 5 + d));
        ASSERT_TRUE(days[d].temperature.has_value());
        EXPECT_NEAR(*days[d].temperature, 36.4 + 0.1 * d, 1e-9);
    }
}

// An engine error halfway through the day records (a full disk, say) stores nothing of the save:
// neither the cycle row nor any day record, whether the cycle is new or lengthened and moved. The
// list keeps what was typed, so that the save can be run again once the cause is gone.
TEST(SaveCycle, AnEngineErrorHalfwayStoresNothingAndKeepsWhatWasTyped)
{
    struct Case {
        const char* name;
        bool existing; // a stored cycle of 30 days lengthened to 60 and moved, or a new one of 60
    };
    // Both cases fail while generating days. The new cycle inserts days 1 to 60. The stored one
    // adds days 31 to 60 and must also re-date its first 30.
    for (const Case& c : {Case{"new", false}, Case{"existing", true}}) {
        SCOPED_TRACE(c.name);
        CycleDatabase data;
        qint64 id = 0;
        if (c.existing) {
            id = data.addCycle(QDate(2010, 1, 1), 30, QStringLiteral("c"), std::vector<TestDay>(30, TestDay(36.5)));
            data.cycles.fieldByName(kDays).setAsInteger(60);
            data.cycles.fieldByName(kStart).setAsDateTime(toDateTimeValue(QDate(2010, 3, 1)));
        } else {
            typeNewCycle(data.cycles, QStringLiteral("2010-03-01"), QStringLiteral("60"));
        }
        // Both cases reach the insert of day 45, and the trigger aborts it there with the message
        // a full disk would give.
        data.connection.execute(QStringLiteral("create trigger refuse before insert on Heat when new.序号 = 45 "
                                               "begin select raise(abort, 'database or disk is full'); end"));
        // The state after the failed save must equal this one, which is insert for the new row.
        const Query::State typedState = data.cycles.state();
        ScriptedDialogs dialogs;

        EXPECT_EQ(korimo::testing::errorOf([&] { saveCycle(nullptr, data.context()); }),
                  QStringLiteral("database or disk is full"));
        EXPECT_FALSE(data.connection.inTransaction());
        EXPECT_EQ(data.selections, 0);
        // The cycle row is unchanged: absent in the new case, still 30 days in the stored one, so
        // its length change was rolled back with the day rows.
        EXPECT_EQ(data.storedRows(QStringLiteral("select * from Comment")), c.existing ? 1 : 0);
        EXPECT_EQ(data.storedRows(QStringLiteral("select * from Comment where 天数=30")), c.existing ? 1 : 0);
        if (c.existing) {
            const std::vector<StoredDay> days = data.storedDays(id);
            ASSERT_EQ(days.size(), 30u);
            EXPECT_EQ(days.front().date, QDate(2010, 1, 1)) << "re-dated without its cycle";
            EXPECT_EQ(days.back().date, QDate(2010, 1, 30));
        }
        // Heat holds only the 30 old rows, or none, so days 31 to 44 (or 1 to 44) inserted before
        // the failure were undone too.
        EXPECT_EQ(data.storedRows(QStringLiteral("select * from Heat")), c.existing ? 30 : 0);
        EXPECT_EQ(data.cycles.rowCount(), 1);
        EXPECT_EQ(data.cycles.state(), typedState) << "the typed row stays typed";
        EXPECT_EQ(data.cycles.fieldByName(kDays).asInteger(), 60);
        EXPECT_EQ(toDate(data.cycles.fieldByName(kStart).asDateTime()), QDate(2010, 3, 1));
        // 0 for the unsaved row, the stored id otherwise.
        EXPECT_EQ(currentCycleId(data.cycles), id);

        // With the trigger gone, the same typed values save in full without retyping.
        data.connection.execute(QStringLiteral("drop trigger refuse"));
        ASSERT_TRUE(saveCycle(nullptr, data.context()));
        const qint64 saved = currentCycleId(data.cycles);
        EXPECT_TRUE(!c.existing || saved == id);
        const std::vector<StoredDay> days = data.storedDays(saved);
        ASSERT_EQ(days.size(), 60u);
        // Day 60 from 2010-03-01 is 59 days on: to 31 March is 30, plus 29 more gives 2010-04-29.
        EXPECT_EQ(days.back().date, QDate(2010, 4, 29));
        if (c.existing) {
            EXPECT_EQ(days.front().temperature, 36.5);
        }
        // dialogs is never cleared, so this also shows that the failed save put up no dialog.
        EXPECT_TRUE(dialogs.shown().empty());
    }
}

TEST(AddCycle, AddsOneNewRowHoweverOftenItIsAsked)
{
    CycleDatabase data;
    data.addCycle(QDate(2010, 1, 1), 28);
    // Asking again while a new row is pending adds nothing: the list holds the stored row and one
    // new row.
    addCycle(data.cycles);
    addCycle(data.cycles);
    EXPECT_EQ(data.cycles.rowCount(), 2);
    EXPECT_EQ(data.cycles.state(), Query::State::Insert);
    EXPECT_EQ(currentCycleId(data.cycles), 0);
}

TEST(DeleteCycle, AskedNoKeepsEverythingAndANewRowHasNothingToDelete)
{
    CycleDatabase data;
    data.addCycle(QDate(2010, 1, 1), 28);
    ScriptedDialogs dialogs;
    dialogs.answer(false);
    deleteCycle(nullptr, data.context());
    // Only the confirmation is recorded, and all 28 day rows stay.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm), QStringList{kConfirmDelete});
    EXPECT_EQ(data.storedRows(QStringLiteral("select * from Heat")), 28);

    dialogs.clear();
    // A row never stored yields kNothingToDelete and reports no deleted id.
    addCycle(data.cycles);
    deleteCycle(nullptr, data.context());
    EXPECT_EQ(dialogs.texts(), QStringList{kNothingToDelete});
    EXPECT_TRUE(data.deleted.empty());
}

TEST(DeleteCycle, TakesTheDaysWithItAndShowsTheFirstCycle)
{
    CycleDatabase data;
    const qint64 a = data.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("a"));
    const qint64 b = data.addCycle(QDate(2010, 2, 1), 30, QStringLiteral("b"));
    data.cycles.last();
    ScriptedDialogs dialogs;
    dialogs.answer(true);
    deleteCycle(nullptr, data.context());
    EXPECT_EQ(data.deleted, std::vector<qint64>{b});
    // After the delete, the list shows the first cycle, a, and asks for one redraw.
    EXPECT_EQ(currentCycleId(data.cycles), a);
    EXPECT_EQ(data.selections, 1);
    EXPECT_EQ(data.storedRows(QStringLiteral("select * from Heat where 编号=%1").arg(b)), 0);
    EXPECT_EQ(data.storedRows(QStringLiteral("select * from Heat")), 28);
}

TEST(DeleteCycle, AFailureInsideTheTransactionRollsBothTablesBack)
{
    CycleDatabase data;
    data.addCycle(QDate(2010, 1, 1), 28);
    // The trigger aborts the cycle row's delete, which shares a transaction with the delete of its
    // day rows.
    data.connection.execute(
        QStringLiteral("create trigger refuse before delete on Comment begin select raise(abort, 'refused'); end"));
    ScriptedDialogs dialogs;
    dialogs.answer(true);
    deleteCycle(nullptr, data.context());
    // The failure is reported as kDeleteFailed, both tables keep their rows, and no deleted id is
    // reported.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{kDeleteFailed});
    EXPECT_EQ(data.storedRows(QStringLiteral("select * from Comment")), 1);
    EXPECT_EQ(data.storedRows(QStringLiteral("select * from Heat")), 28);
    EXPECT_EQ(data.cycles.rowCount(), 1);
    EXPECT_FALSE(data.connection.inTransaction());
    EXPECT_TRUE(data.deleted.empty());
}

TEST(DeleteCycleFromGrid, DropsANewRowAndDeletesAStoredOneWithItsDays)
{
    CycleDatabase data;
    const qint64 a = data.addCycle(QDate(2010, 1, 1), 28);
    // A new row with a typed length is dropped from the grid without touching the database.
    addCycle(data.cycles);
    data.cycles.fieldByName(kDays).setAsInteger(5);
    deleteCycleFromGrid(data.context());
    EXPECT_EQ(data.cycles.rowCount(), 1);
    EXPECT_TRUE(data.deleted.empty()) << "a row never stored has no days";

    data.cycles.first();
    // The stored row is put into edit state before it is deleted from the grid.
    data.cycles.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("typed, then deleted"));
    deleteCycleFromGrid(data.context());
    // Deleting a stored row removes its cycle row and its 28 day rows and reports its id.
    EXPECT_EQ(data.deleted, std::vector<qint64>{a});
    EXPECT_EQ(data.storedRows(QStringLiteral("select * from Comment")), 0);
    EXPECT_EQ(data.storedRows(QStringLiteral("select * from Heat")), 0);
    EXPECT_EQ(data.selections, 0) << "nothing is redrawn";
}
