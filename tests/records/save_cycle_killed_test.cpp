#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/values.h"
#include "temp_database.h"

#include <QDate>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace korimo;

namespace {

// The cycle as the file holds it: its length, its start, and its day records' numbers and dates.
struct StoredCycle {
    qint64 days = 0;
    double start = 0;
    std::vector<std::pair<qint64, double>> records;
};

StoredCycle storedCycle(const QString& path, qint64 id)
{
    Connection connection;
    connection.setConnectionString(BuildConnectionString(path));
    connection.connect();
    EXPECT_EQ(connection.valueText(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    StoredCycle cycle;
    Query row(connection);
    row.setSql(QStringLiteral("select * from Comment where 编号=%1").arg(id));
    row.open();
    cycle.days = row.fieldByName(QStringLiteral("天数")).asInteger();
    cycle.start = row.fieldByName(QStringLiteral("起始日期")).asDateTime();
    Query days(connection);
    days.setSql(QStringLiteral("select * from Heat where 编号=%1 order by 序号").arg(id));
    days.open();
    days.first();
    for (int r = 0; r < days.recordCount(); ++r, days.next())
        cycle.records.emplace_back(days.fieldByName(QStringLiteral("序号")).asInteger(),
                                   days.fieldByName(QStringLiteral("日期")).asDateTime());
    return cycle;
}

} // namespace

// "保存周期" of a 100-day cycle is all or nothing: a process killed anywhere inside it leaves the
// cycle with the day records of its previous save (one day) or with all 100, each dated from the
// start the cycle row holds, never a cycle of 100 days with fewer day records.
TEST(SaveCycleKilled, LeavesTheCycleWithItsOldDaysOrAllOfItsNewOnes)
{
    korimo::testing::TempDatabase db;
    Connection setup;
    setup.setConnectionString(db.connectionString());
    const qint64 id = korimo::testing::storeCycle(setup, QDate(2010, 1, 1), 1);
    setup.disconnect();

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int kill = 1; kill <= 14; ++kill) {
        // Each save writes a few steps per day record; a kill after up to 1,200 steps lands
        // anywhere in the first few saves of the run.
        const int steps = random.bounded(1, 1200);
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", kill " << kill << " after " << steps << " steps");
        QProcess child;
        child.start(QStringLiteral(SAVE_CYCLE_WRITER), {db.path()});
        ASSERT_TRUE(child.waitForStarted());
        qint64 seen = 0;
        while (seen < steps && child.waitForReadyRead(10000))
            seen += child.readAllStandardOutput().count('\n');
        ASSERT_GE(seen, steps) << "the child ended early: " << child.readAllStandardError().toStdString();
        child.kill(); // SIGKILL: no chance to finish the save under way
        child.waitForFinished();

        const StoredCycle cycle = storedCycle(db.path(), id);
        ASSERT_TRUE(cycle.days == 1 || cycle.days == 100) << cycle.days;
        ASSERT_EQ(cycle.records.size(), static_cast<size_t>(cycle.days)) << "a cycle of " << cycle.days << " days";
        for (qint64 d = 1; d <= cycle.days; ++d) {
            EXPECT_EQ(cycle.records[static_cast<size_t>(d - 1)].first, d);
            EXPECT_EQ(cycle.records[static_cast<size_t>(d - 1)].second, cycle.start + static_cast<double>(d - 1))
                << "day " << d << " dated from another start";
        }
    }
}
