/*
 * Runs the built mkdb program on an empty temporary folder and reads what it wrote through the
 * program's own Connection and Query. The working data file must start with an empty Comment table
 * and keep its rows when mkdb runs again on the same folder. The demonstration file must open
 * read-only and hold at least three cycles whose days run one by one from each cycle's start date,
 * with a few readings missing and a later phase above an earlier one.
 */
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/values.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korimo;

namespace {

// Starts the program at the path given as MKDB with the folder as its only argument, waits for it
// to end and hands back its exit code, which each test compares with 0.
int runMkdb(const QString& folder)
{
    QProcess p;
    p.start(QStringLiteral(MKDB), {folder});
    p.waitForFinished();
    return p.exitCode();
}

} // namespace

TEST(Mkdb, WritesAnEmptyWorkingFileAndNeverOverwritesIt)
{
    QTemporaryDir dir;
    ASSERT_EQ(runMkdb(dir.path()), 0);
    const QString data = dataFilePath(dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(QFileInfo::exists(data));
    {
        Connection conn;
        conn.setConnectionString(BuildConnectionString(data));
        Query q(conn);
        q.setSql(QStringLiteral("select * from Comment"));
        q.open();
        EXPECT_EQ(q.recordCount(), 0);
        q.append();
        q.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("my cycle"));
        q.post();
    }
    // A second run that wrote the working file afresh would leave Comment empty; one row with the
    // text posted above shows mkdb kept the existing file.
    ASSERT_EQ(runMkdb(dir.path()), 0); // a rebuild
    Connection conn;
    conn.setConnectionString(BuildConnectionString(data));
    Query q(conn);
    q.setSql(QStringLiteral("select * from Comment"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("my cycle"));
}

TEST(Mkdb, DemonstrationFileHoldsRealisticCyclesAndOpensReadOnly)
{
    QTemporaryDir dir;
    ASSERT_EQ(runMkdb(dir.path()), 0);
    Connection conn;
    conn.setReadOnly(true);
    conn.setConnectionString(BuildConnectionString(demoDataFilePath(dir.path() + QLatin1Char('/'))));
    Query cycles(conn);
    cycles.setSql(QStringLiteral("select * from Comment"));
    cycles.open();
    ASSERT_GE(cycles.recordCount(), 3);
    Query days(conn);
    // cycles.next() sits in the loop's step, so each pass reads one cycle and the count of passes
    // is the query's record count.
    for (int c = 0; c < cycles.recordCount(); ++c, cycles.next()) {
        const qint64 id = cycles.fieldByName(QStringLiteral("编号")).asInteger();
        const qint64 length = cycles.fieldByName(QStringLiteral("天数")).asInteger();
        EXPECT_GE(length, 26);
        EXPECT_LE(length, 32);
        days.setSql(QStringLiteral("select * from Heat where 编号=%1 order by 序号").arg(id));
        days.open();
        ASSERT_EQ(days.recordCount(), length);
        const double start = cycles.fieldByName(QStringLiteral("起始日期")).asDateTime();
        int missing = 0;
        // low starts above and high below any body temperature, so the first reading in each
        // window replaces them; a reading of zero or less counts as missing instead.
        double low = 99, high = 0;
        for (int d = 1; d <= length; ++d, days.next()) {
            EXPECT_EQ(days.fieldByName(QStringLiteral("序号")).asInteger(), d);
            EXPECT_EQ(days.fieldByName(QStringLiteral("日期")).asDateTime(), start + d - 1);
            const double t = days.fieldByName(QStringLiteral("体温")).asFloat();
            // Days 1 to 10 feed the low phase and days from length - 8 on feed the high phase; for
            // a 28-day cycle that is days 20 to 28, and days 11 to 19 are in neither.
            if (t <= 0)
                ++missing;
            else if (d <= 10)
                low = std::min(low, t);
            else if (d >= length - 8)
                high = std::max(high, t);
            if (d == 1) {
                EXPECT_EQ(days.fieldByName(QStringLiteral("月经")).asText(), QStringLiteral("√"));
            }
        }
        EXPECT_GE(missing, 2);
        EXPECT_GE(high - low, 0.2) << "the high phase stands above the low phase";
        days.close();
    }
}
