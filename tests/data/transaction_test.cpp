/*
 * Tests the Transaction guard against a temporary database. An insert that is committed stays, and
 * an insert whose scope is left by an exception is gone. When the engine has already ended the
 * transaction, the error that was raised first is the one reported, and the connection can begin a
 * new transaction afterwards.
 */
#include "core/error.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "error_of.h"
#include "temp_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korimo;
using korimo::testing::errorOf;
using korimo::testing::rowsIn;
using korimo::testing::TempDatabase;

namespace {

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override { conn.setConnectionString(db.connectionString()); }

    // Counts rows by the database path rather than through conn. The expected counts assume
    // Comment starts empty in each new TempDatabase.
    int cycles() { return rowsIn(db.path(), QStringLiteral("select * from Comment")); }

    TempDatabase db;
    Connection conn;
};

TEST_F(TransactionTest, CommittedWorkLastsAndWorkLeftBehindIsRolledBack)
{
    {
        Transaction transaction(conn);
        conn.execute(QStringLiteral("insert into Comment (说明) values ('kept')"));
        transaction.commit();
    }
    // The throw leaves the scope before commit(), so the guard must undo the 'dropped' insert.
    // errorOf gives the thrown message back for comparison.
    EXPECT_EQ(errorOf([&] {
                  Transaction transaction(conn);
                  conn.execute(QStringLiteral("insert into Comment (说明) values ('dropped')"));
                  throw Error(QStringLiteral("stopped"));
              }),
              QStringLiteral("stopped"));
    EXPECT_FALSE(conn.inTransaction());
    // Only 'kept' remains, so the count is one.
    EXPECT_EQ(cycles(), 1);
}

// The engine ends a transaction by itself after some failures (a full disk, a lost lock): the
// rollback that follows finds nothing to roll back, and the first error is the one that goes on.
TEST_F(TransactionTest, ARollbackTheEngineAlreadyDidNeverReplacesTheFirstError)
{
    EXPECT_EQ(errorOf([&] {
                  Transaction transaction(conn);
                  conn.execute(QStringLiteral("insert into Comment (说明) values ('dropped')"));
                  // Running ROLLBACK directly ends the transaction under the guard, as the engine
                  // does after such failures. The guard's cleanup must then find nothing to undo
                  // and must not raise an error of its own.
                  conn.execute(QStringLiteral("ROLLBACK"));
                  throw Error(QStringLiteral("the first error"));
              }),
              QStringLiteral("the first error"));
    EXPECT_FALSE(conn.inTransaction());
    // Committing after the transaction is gone reports the engine's own message.
    EXPECT_EQ(errorOf([&] {
                  Transaction transaction(conn);
                  conn.execute(QStringLiteral("ROLLBACK"));
                  transaction.commit();
              }),
              QStringLiteral("cannot commit - no transaction is active"));
    EXPECT_FALSE(conn.inTransaction());
    // The connection goes on as before.
    Transaction again(conn);
    conn.execute(QStringLiteral("insert into Comment (说明) values ('later')"));
    again.commit();
    // Still one row: 'kept' came from the first test's database, not this one, so the single row
    // is 'later'.
    EXPECT_EQ(cycles(), 1);
}

} // namespace
