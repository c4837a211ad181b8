/*
 * Drives Query, the cursor over an SQL result, against a fresh database from TempDatabase for each
 * test. The fixture's q on conn is reopened by cycles() or given its own SQL; addCycles and
 * addDays fill Comment and Heat with plain INSERTs around it. The tests follow the Browse, Edit
 * and Insert states through post, cancel, moves and requery, check that a move or requery stores
 * pending changes first, and pin down the exact error texts for bad input, refused stores, closed
 * or empty results and rows another connection deleted.
 */
#include "core/error.h"
#include "data/connection.h"
#include "data/query.h"
#include "data/values.h"
#include "error_of.h"
#include "temp_database.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using namespace korimo;
using korimo::testing::errorOf;
using State = Query::State;

namespace {

// Each test gets its own fixture, so the database and the query's state never carry from one test
// to the next.
class QueryTest : public ::testing::Test {
protected:
    QueryTest()
    {
        conn.setConnectionString(db.connectionString());
        conn.connect();
    }
    // Cycle i starts on day count 40000 + 30 * i, lasts 25 + i days and has the comment ci; for n
    // = 3 that gives c1, c2 and c3 of 26, 27 and 28 days.
    void addCycles(int n)
    {
        for (int i = 1; i <= n; ++i)
            conn.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (%1, %2, 'c%3')")
                             .arg(40000 + 30 * i)
                             .arg(25 + i)
                             .arg(i));
    }
    // Day d of cycle id gets the day count 40000 + d; temperature and the other columns are left
    // to their defaults.
    void addDays(int id, int n)
    {
        for (int d = 1; d <= n; ++d)
            conn.execute(QStringLiteral("insert into Heat (编号, 序号, 日期) values (%1, %2, %3)")
                             .arg(id)
                             .arg(d)
                             .arg(40000 + d));
    }
    // Always reopens the fixture's q, so any earlier SQL, position or pending row on q is
    // replaced.
    Query& cycles()
    {
        q.setSql(QStringLiteral("select * from Comment"));
        q.open();
        return q;
    }
    // Opens cycle 1's three days on the last one, then another copy of the program deletes that
    // day behind the query's back.
    void readDaysThenLoseTheLastOne(Connection& other)
    {
        // All days are deleted first so each call starts from exactly three days of cycle 1,
        // whatever an earlier pass of a test left behind.
        conn.execute(QStringLiteral("delete from Heat"));
        addDays(1, 3);
        q.setSql(QStringLiteral("select * from Heat where 编号=1 order by 序号"));
        q.open();
        q.last();
        // other is never connected explicitly; the delete goes through a second connection to the
        // same file, so q still lists day 3 as current.
        other.setConnectionString(db.connectionString());
        other.execute(QStringLiteral("delete from Heat where 编号=1 and 序号=3"));
    }

    // Members are built in this order: db before its connection string is read, and conn before q
    // is bound to it.
    korimo::testing::TempDatabase db;
    Connection conn;
    Query q{conn};
};

} // namespace

TEST_F(QueryTest, RecordNumberFollowsTheCursorAndIsMinusOneWhenEmptyOrInserting)
{
    Query& c = cycles();
    EXPECT_EQ(c.state(), State::Browse);
    EXPECT_EQ(c.recordCount(), 0);
    EXPECT_EQ(c.recNo(), -1);

    addCycles(3);
    // requery reads the three new rows and moves to the first, so recNo goes from -1 to 1.
    c.requery();
    EXPECT_EQ(c.recordCount(), 3);
    EXPECT_EQ(c.recNo(), 1);
    c.next();
    c.next();
    EXPECT_EQ(c.recNo(), 3);
    EXPECT_FALSE(c.eof());
    c.next(); // past the last row: stays, eof
    EXPECT_EQ(c.recNo(), 3);
    EXPECT_TRUE(c.eof());
    c.append();
    EXPECT_EQ(c.state(), State::Insert);
    EXPECT_EQ(c.recNo(), -1);
    EXPECT_EQ(c.recordCount(), 3);
    {
        Query::PaintScope paint(c, 1);
        EXPECT_EQ(c.recNo(), -1); // while inserting every painted row reads -1
    }
    c.cancel();
    {
        // PaintScope shows row index 1 as record 2 because recNo counts from 1; leaving the scope
        // restores the cursor's own row, record 3.
        Query::PaintScope paint(c, 1);
        EXPECT_EQ(c.recNo(), 2);
    }
    EXPECT_EQ(c.recNo(), 3);
}

TEST_F(QueryTest, AppendedRowGetsItsIdAtOnceAndIdsAreNeverReused)
{
    Query& c = cycles();
    c.append();
    // The id column reads 0 until post stores the row and reads back the value the table gave it.
    EXPECT_EQ(c.fieldByName(QStringLiteral("编号")).asInteger(), 0); // not stored yet
    c.fieldByName(QStringLiteral("天数")).setAsInteger(28);
    c.post();
    EXPECT_EQ(c.state(), State::Browse);
    const qint64 first = c.fieldByName(QStringLiteral("编号")).asInteger();
    EXPECT_GT(first, 0);
    // The first row is deleted before the second is appended, so a greater id shows the freed id
    // was not handed out again.
    c.remove();
    c.append();
    c.fieldByName(QStringLiteral("天数")).setAsInteger(30);
    c.post();
    EXPECT_GT(c.fieldByName(QStringLiteral("编号")).asInteger(), first);
}

TEST_F(QueryTest, PostedRowReadsBackTheColumnDefaults)
{
    q.setSql(QStringLiteral("select * from Heat where 编号=7"));
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("编号")).setAsInteger(7);
    q.fieldByName(QStringLiteral("序号")).setAsInteger(1);
    q.post();
    // Only 编号 and 序号 were set; the other columns come back as the table's defaults after post.
    EXPECT_EQ(q.fieldByName(QStringLiteral("月经")).asText(), QStringLiteral("－"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("同房")).asText(), QStringLiteral("－"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("体温")).isNull());
}

TEST_F(QueryTest, InsertPutsTheNewRowAheadOfTheCurrentOne)
{
    addCycles(3);
    Query& c = cycles();
    c.next(); // row 2
    c.insert();
    // Inserting at row 2 (index 1) puts the new row at index 1 and pushes c2 to index 2, so the
    // count becomes 4.
    EXPECT_EQ(c.currentIndex(), 1);
    EXPECT_EQ(c.rowCount(), 4);
    EXPECT_EQ(c.displayText(2, c.fieldIndex(QStringLiteral("说明"))), QStringLiteral("c2"));
    c.cancel(); // back to the row that was current before
    EXPECT_EQ(c.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("c2"));

    c.append();
    c.cancel(); // an appended row cancelled leaves the last row current
    EXPECT_EQ(c.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("c3"));
}

TEST_F(QueryTest, EditOnAnEmptyResultStartsANewRow)
{
    Query& c = cycles();
    c.edit();
    EXPECT_EQ(c.state(), State::Insert);
    c.edit(); // no change while inserting
    EXPECT_EQ(c.state(), State::Insert);
}

TEST_F(QueryTest, CancelRestoresTheRowAndPostUpdatesOnlyThatRow)
{
    addCycles(2);
    Query& c = cycles();
    c.edit();
    c.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("changed"));
    EXPECT_TRUE(c.isModified());
    c.cancel();
    EXPECT_EQ(c.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("c1"));

    // Setting a field while browsing moves the query into Edit without an edit() call.
    c.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("saved")); // puts it into edit
    EXPECT_EQ(c.state(), State::Edit);
    c.post();
    // requery rereads from the database, so reading saved here shows post stored it; c2 on the
    // next row shows only the one row changed.
    c.requery();
    EXPECT_EQ(c.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("saved"));
    c.next();
    EXPECT_EQ(c.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("c2"));
}

TEST_F(QueryTest, MovesPostChangesAndDropAnUntouchedNewRow)
{
    addCycles(2);
    Query& c = cycles();
    // The change puts row 1 into Edit; next() posts it before moving, which requery later confirms
    // with 99.
    c.fieldByName(QStringLiteral("天数")).setAsInteger(99);
    c.next(); // posts
    c.append();
    c.prior(); // untouched new row dropped
    EXPECT_EQ(c.rowCount(), 2);
    EXPECT_EQ(c.state(), State::Browse);
    c.requery();
    EXPECT_EQ(c.fieldByName(QStringLiteral("天数")).asInteger(), 99);
}

TEST_F(QueryTest, DeleteRemovesTheRowOrDropsANewOne)
{
    addCycles(3);
    Query& c = cycles();
    c.next();
    // Deleting row 2 of 3 makes the following row, c3, current.
    c.remove();
    EXPECT_EQ(c.recordCount(), 2);
    EXPECT_EQ(c.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("c3"));
    c.append();
    c.remove(); // dropped, nothing deleted
    EXPECT_EQ(c.state(), State::Browse);
    c.requery();
    EXPECT_EQ(c.recordCount(), 2);
    c.remove();
    c.remove();
    EXPECT_EQ(c.recNo(), -1);
    // Two removes empty the result, and a third must fail with this message rather than do
    // nothing.
    EXPECT_EQ(errorOf([&] { c.remove(); }), QStringLiteral("Cannot perform this operation on an empty dataset"));
}

TEST_F(QueryTest, NullsReadAsZeroAndEmpty)
{
    // A row of all defaults leaves 天数, 说明 and 起始日期 null, which read as 0, empty text and 0.0.
    conn.execute(QStringLiteral("insert into Comment default values"));
    Query& c = cycles();
    EXPECT_EQ(c.fieldByName(QStringLiteral("天数")).asInteger(), 0);
    EXPECT_EQ(c.fieldByName(QStringLiteral("天数")).asFloat(), 0.0);
    EXPECT_EQ(c.fieldByName(QStringLiteral("说明")).asText(), QString());
    EXPECT_EQ(c.fieldByName(QStringLiteral("起始日期")).asText(), QString());
    EXPECT_EQ(c.fieldByName(QStringLiteral("起始日期")).asDateTime(), 0.0);
}

TEST_F(QueryTest, AggregatesReadNullAsZeroOverNoRows)
{
    // With no matching rows the aggregate still yields one row whose nulls read as 0.0.
    q.setSql(QStringLiteral("select Max(体温) as MaxT,Min(体温) as MinT from Heat where 编号=1 and 体温>0"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("MaxT")).asFloat(), 0.0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("MinT")).asFloat(), 0.0);
    q.close();

    conn.execute(QStringLiteral(
        "insert into Heat (编号, 序号, 体温) values (1, 1, 36.55), (1, 2, 37.1), (1, 3, 0), (2, 1, 35)"));
    // The same SQL reopened: day 3 (temperature 0) and cycle 2 are filtered out, so max is 37.1
    // and min 36.55; the lookup of maxt shows field names match without regard to case.
    q.open();
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("maxt")).asFloat(), 37.1);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("MinT")).asFloat(), 36.55);
    EXPECT_FALSE(q.isUpdatable());
    // Setting the value of a computed column is accepted; only post is refused with the read-only
    // message.
    q.fieldByName(QStringLiteral("MaxT")).setAsFloat(40);
    EXPECT_EQ(errorOf([&] { q.post(); }), QStringLiteral("Cannot modify a read-only dataset"));
}

TEST_F(QueryTest, TheProgramsStatementsRunUnchanged)
{
    addCycles(1);
    addDays(1, 30);
    // The delete * form runs through execSql as written; of 30 days, those above 28 go, leaving 28
    // with the last numbered 28.
    q.setSql(QStringLiteral("delete * from Heat where 编号=1 and 序号>28"));
    q.execSql();
    q.setSql(QStringLiteral("select * from Heat where 编号=1 order by 序号"));
    q.open();
    EXPECT_EQ(q.recordCount(), 28);
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("序号")).asInteger(), 28);
    q.setSql(QStringLiteral("delete * from Heat where 编号=1"));
    q.execSql();
    q.setSql(QStringLiteral("select * from Heat where 编号=1 and 体温>0 order by 序号"));
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
}

TEST_F(QueryTest, LocateFindsTheDayByCycleAndNumber)
{
    addDays(1, 5);
    addDays(2, 5);
    q.setSql(QStringLiteral("select * from Heat where 编号=2"));
    q.open();
    // Field names are separated by a semicolon and matched in order against the values.
    EXPECT_TRUE(q.locate(QStringLiteral("编号;序号"), {2, 4}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("序号")).asInteger(), 4);
    EXPECT_FALSE(q.locate(QStringLiteral("编号;序号"), {2, 6}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("序号")).asInteger(), 4) << "a failed locate stays";
    // Cycle 1's days are in the table but not in this result, which holds only cycle 2.
    EXPECT_FALSE(q.locate(QStringLiteral("编号;序号"), {1, 1})) << "not in this result";
}

TEST_F(QueryTest, RequeryPostsAPendingEditAndGoesToTheFirstRow)
{
    addCycles(3);
    Query& c = cycles();
    c.last();
    c.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("kept"));
    // The pending edit on the last row is posted before the reread, and the cursor then sits on
    // record 1.
    c.requery();
    EXPECT_EQ(c.recNo(), 1);
    c.last();
    EXPECT_EQ(c.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("kept"));
}

TEST_F(QueryTest, RefusedPostRaisesTheEngineMessageAndKeepsTheRow)
{
    addDays(1, 2);
    q.setSql(QStringLiteral("select * from Heat where 编号=1"));
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("编号")).setAsInteger(1);
    // Day 2 of cycle 1 already exists, so the store breaks the unique pair (编号, 序号).
    q.fieldByName(QStringLiteral("序号")).setAsInteger(2); // duplicate day
    q.fieldByName(QStringLiteral("体温")).setAsFloat(36.6);
    EXPECT_EQ(errorOf([&] { q.post(); }), QStringLiteral("UNIQUE constraint failed: Heat.编号, Heat.序号"));
    // After the refusal the row is still being inserted with every typed value, so correcting 序号
    // to 3 and posting again succeeds, giving 3 records.
    EXPECT_EQ(q.state(), State::Insert);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("体温")).asFloat(), 36.6);
    q.fieldByName(QStringLiteral("序号")).setAsInteger(3);
    q.post();
    EXPECT_EQ(q.state(), State::Browse);
    EXPECT_EQ(q.recordCount(), 3);
}

// Whoever owns the query says what a row may hold; a check that throws stops every store of the
// row, by post or by the moves that post first, and the row stays as typed for the user.
TEST_F(QueryTest, APostCheckThatThrowsStoresNothingAndEveryMoveStaysWhereItWas)
{
    addCycles(2);
    Query& c = cycles();
    int checked = 0;
    // The check is called once for each attempted store and throws only for the text refused.
    c.setPostCheck([&](Query& row) {
        ++checked;
        if (row.fieldByName(QStringLiteral("说明")).asText() == QLatin1String("refused"))
            throw Error(QStringLiteral("no"));
    });
    c.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("refused"));
    // Every entry stores the row before doing anything else, so each of the eight must throw the
    // check's error and leave row 1 as it was.
    const std::function<void()> stores[] = {
        [&] { c.post(); },   [&] { c.next(); },   [&] { c.last(); },    [&] { c.moveTo(1); },
        [&] { c.append(); }, [&] { c.insert(); }, [&] { c.requery(); }, [&] { c.checkBrowseMode(); },
    };
    for (const auto& store : stores) {
        EXPECT_EQ(errorOf(store), QStringLiteral("no"));
        EXPECT_EQ(c.state(), State::Edit);
        EXPECT_EQ(c.recNo(), 1);
        EXPECT_EQ(c.rowCount(), 2);
        EXPECT_EQ(c.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("refused"));
    }
    // Eight stores, eight calls, and nothing with the refused text reached the table.
    EXPECT_EQ(checked, 8);
    EXPECT_EQ(conn.valueText(QStringLiteral("select count(*) from Comment where 说明='refused'")), QStringLiteral("0"));

    c.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("taken"));
    // With an accepted text the same move stores the row and goes on to record 2.
    c.next();
    EXPECT_EQ(c.recNo(), 2);
    EXPECT_EQ(conn.valueText(QStringLiteral("select count(*) from Comment where 说明='taken'")), QStringLiteral("1"));
}

TEST_F(QueryTest, TextThatDoesNotParseIsRefusedAndTheColumnKeepsItsValue)
{
    addCycles(1);
    conn.execute(QStringLiteral("insert into Heat (编号, 序号, 体温) values (1, 1, 36.5)"));
    Query& c = cycles();
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
    };
    // Each bad text must raise its message and leave the column's earlier value untouched.
    const Case cases[] = {
        {"天数", "+", "'+' is not a valid integer value for field '天数'"},
        {"天数", "2.5", "'2.5' is not a valid integer value for field '天数'"},
        {"起始日期", "2010-13-01", "'2010-13-01' is not a valid date and time"},
        {"起始日期", "tomorrow", "'tomorrow' is not a valid date and time"},
    };
    for (const Case& k : cases) {
        const QString before = c.fieldByName(QString::fromUtf8(k.field)).asText();
        EXPECT_EQ(errorOf([&] { c.fieldByName(QString::fromUtf8(k.field)).setAsText(QString::fromUtf8(k.typed)); }),
                  QString::fromUtf8(k.message));
        EXPECT_EQ(c.fieldByName(QString::fromUtf8(k.field)).asText(), before);
    }
    Query days(conn);
    days.setSql(QStringLiteral("select * from Heat"));
    days.open();
    // A comma is the point only where that makes a body temperature (36,5 is taken): 3,650 is not.
    for (const char* typed : {"36..5", "-", "3,650", "abc"}) {
        EXPECT_EQ(
            errorOf([&] { days.fieldByName(QStringLiteral("体温")).setAsText(QString::fromUtf8(typed)); }),
            QStringLiteral("'%1' is not a valid floating point value for field '体温'").arg(QString::fromUtf8(typed)));
    }
    EXPECT_DOUBLE_EQ(days.fieldByName(QStringLiteral("体温")).asFloat(), 36.5);
    // An exponent is accepted: 3.65e1 is 36.5.
    days.fieldByName(QStringLiteral("体温")).setAsText(QStringLiteral("3.65e1"));
    EXPECT_DOUBLE_EQ(days.fieldByName(QStringLiteral("体温")).asFloat(), 36.5);
    // Empty text sets the column to null rather than being refused.
    days.fieldByName(QStringLiteral("体温")).setAsText(QString());
    EXPECT_TRUE(days.fieldByName(QStringLiteral("体温")).isNull());
}

TEST_F(QueryTest, DatesAreDayCountsShownInTheShortFormat)
{
    Query& c = cycles();
    c.append();
    // A date is held as a day count: 2010-01-30 plus 2 is 2010-02-01, since January has 31 days.
    c.fieldByName(QStringLiteral("起始日期")).setAsText(QStringLiteral("2010-01-30"));
    c.fieldByName(QStringLiteral("天数")).setAsText(QStringLiteral("3"));
    c.post();
    const double start = c.fieldByName(QStringLiteral("起始日期")).asDateTime();
    EXPECT_EQ(toDate(start), QDate(2010, 1, 30));
    EXPECT_EQ(toDate(start + 2), QDate(2010, 2, 1));
    // Both the field and the grid show the short form, year/month/day without leading zeros.
    EXPECT_EQ(c.fieldByName(QStringLiteral("起始日期")).asText(), QStringLiteral("2010/1/30"));
    EXPECT_EQ(c.displayText(0, c.fieldIndex(QStringLiteral("起始日期"))), QStringLiteral("2010/1/30"));
}

TEST_F(QueryTest, SignalsTellTheGridWhatChanged)
{
    addCycles(2);
    Query& c = cycles();
    QSignalSpy reset(&c, &Query::reset);
    QSignalSpy moved(&c, &Query::currentChanged);
    QSignalSpy row(&c, &Query::rowChanged);
    // One move is one currentChanged; a field change emits rowChanged at least once; requery emits
    // one reset.
    c.next();
    EXPECT_EQ(moved.count(), 1);
    c.fieldByName(QStringLiteral("天数")).setAsInteger(3);
    EXPECT_GE(row.count(), 1);
    c.requery();
    EXPECT_EQ(reset.count(), 1);
}

TEST_F(QueryTest, ClosedQueryRefusesMovesAndOpeningConnectsFirst)
{
    Query& c = cycles();
    c.close();
    EXPECT_EQ(errorOf([&] { c.next(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));
    conn.disconnect();
    // open() on a query whose connection was disconnected connects it again before reading.
    c.open();
    EXPECT_TRUE(conn.isConnected());
    EXPECT_TRUE(c.isOpen());
}

TEST_F(QueryTest, UnknownFieldIsReported)
{
    Query& c = cycles();
    c.setObjectName(QStringLiteral("Q1"));
    // The message starts with the query's object name, so the failing query can be told apart.
    EXPECT_EQ(errorOf([&] { c.fieldByName(QStringLiteral("体重")); }), QStringLiteral("Q1: Field '体重' not found"));
}

namespace {

// The one message every store or delete into a row that no longer exists must raise.
const QString kRowGone = QStringLiteral(
    "Row cannot be located for updating. Some values may have been changed since it was last read.");

} // namespace

// Another running copy of the program (or a cycle deleted with its days) can take a row away
// after it was read. Storing into it must fail, never report success while storing nothing.
TEST_F(QueryTest, PostsAndDeletesOfARowThatIsGoneFailAndKeepTheTypedValues)
{
    // The three ways of storing into the vanished day: a changed row, the same row posted
    // unchanged, and a delete.
    const struct {
        const char* what;
        bool change; // false: an unchanged row stored unchanged
        bool remove; // delete instead of post
    } cases[] = {
        {"changed row", true, false},
        {"unchanged row", false, false},
        {"delete", false, true},
    };
    // Each pass opens q afresh through the helper, with a new other connection, and closes q at
    // its end.
    for (const auto& c : cases) {
        Connection other;
        readDaysThenLoseTheLastOne(other);

        if (c.remove) {
            EXPECT_EQ(errorOf([&] { q.remove(); }), kRowGone) << c.what;
            // A failed delete keeps the row listed, so the count stays at the three days read.
            EXPECT_EQ(q.recordCount(), 3) << c.what << ": the row stays in the list";
        } else {
            q.edit();
            if (c.change)
                q.fieldByName(QStringLiteral("体温")).setAsText(QStringLiteral("36.7"));
            EXPECT_EQ(errorOf([&] { q.post(); }), kRowGone) << c.what;
            // The failed post leaves the query in Edit on day 3 with the typed 36.7, so the user's
            // input is not lost.
            EXPECT_EQ(q.state(), State::Edit) << c.what;
            EXPECT_EQ(q.fieldByName(QStringLiteral("序号")).asInteger(), 3) << c.what;
            if (c.change) {
                EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("体温")).asFloat(), 36.7) << c.what;
            }
            q.cancel();
        }
        q.close();
    }
}

// A day deleted by another copy can leave its rowid free for the next day that copy stores. An
// edit of the deleted day must fail, not land in the other cycle's day.
TEST_F(QueryTest, AReusedRowidNeverRedirectsAnEditOrDeleteIntoAnotherCycle)
{
    for (const bool remove : {false, true}) {
        Connection other;
        readDaysThenLoseTheLastOne(other);
        // If the deleted day held the highest rowid, this new day of cycle 2 may take the same
        // rowid.
        other.execute(QStringLiteral("insert into Heat (编号, 序号, 体温) values (2, 1, 36.2)"));
        Query reused(other);
        reused.setSql(QStringLiteral("select * from Heat where 编号=2"));
        reused.open();
        ASSERT_EQ(reused.recordCount(), 1);

        if (remove) {
            EXPECT_EQ(errorOf([&] { q.remove(); }), kRowGone);
        } else {
            q.fieldByName(QStringLiteral("体温")).setAsText(QStringLiteral("37.5"));
            EXPECT_EQ(errorOf([&] { q.post(); }), kRowGone);
            EXPECT_EQ(q.state(), State::Edit);
            q.cancel();
        }
        // Cycle 2's day read again through the other connection must still hold its own
        // temperature 36.2 and number 1, whether q's edit or delete was tried.
        reused.requery();
        ASSERT_EQ(reused.recordCount(), 1) << "remove=" << remove;
        EXPECT_DOUBLE_EQ(reused.fieldByName(QStringLiteral("体温")).asFloat(), 36.2);
        EXPECT_EQ(reused.fieldByName(QStringLiteral("序号")).asInteger(), 1);
        q.close();
    }
}
