// Data layer timings: connect, opening one cycle's records, the save-cycle pattern.
// Run: build/bench/data/bench_data
#include "data/connection.h"
#include "data/query.h"
#include "data/transaction.h"
#include "temp_database.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace korimo;

namespace {

// A database of 1,000 cycles of 100 days each.
korimo::testing::TempDatabase& bigDatabase()
{
    // Built at the first call only, so its cost falls outside the timed loops of the two
    // benchmarks that read it.
    static korimo::testing::TempDatabase db = [] {
        korimo::testing::TempDatabase d;
        Connection conn;
        conn.setConnectionString(d.connectionString());
        // One transaction holds all 1,000 cycles' inserts, committed once they are all in.
        Transaction transaction(conn);
        for (int c = 1; c <= 1000; ++c) {
            // Cycle c starts at day 40000 + c * 100 and lasts 100 days, so cycles never overlap:
            // cycle 1 covers 40100 to 40199, and cycle 2 starts at 40200.
            conn.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (%1, 100, 'cycle %2')")
                             .arg(40000 + c * 100)
                             .arg(c));
            // One multi-row insert per cycle. Every value list but the first gets a comma in front
            // of it.
            QString sql = QStringLiteral("insert into Heat (编号, 序号, 日期, 体温) values ");
            // The reading is 36.2 plus a tenth of day % 7, so it runs from 36.2 to 36.8. Day 10
            // gives 36.5.
            for (int day = 1; day <= 100; ++day)
                sql += QStringLiteral("%1(%2, %3, %4, %5)")
                           .arg(day > 1 ? QStringLiteral(",") : QString())
                           .arg(c)
                           .arg(day)
                           .arg(40000 + c * 100 + day - 1)
                           .arg(36.2 + (day % 7) / 10.0);
            conn.execute(sql);
        }
        transaction.commit();
        return d;
    }();
    return db;
}

void Connect(benchmark::State& state)
{
    korimo::testing::TempDatabase db;
    // Each round builds and connects a fresh connection, so the timing is a whole connect to an
    // almost empty file.
    for (auto _ : state) {
        Connection conn;
        conn.setConnectionString(db.connectionString());
        conn.connect();
        benchmark::DoNotOptimize(conn.isConnected());
    }
}
BENCHMARK(Connect)->Unit(benchmark::kMillisecond);

void OpenOneCycleOf1000(benchmark::State& state)
{
    Connection conn;
    conn.setConnectionString(bigDatabase().connectionString());
    conn.connect();
    Query q2(conn);
    for (auto _ : state) {
        // The query object is kept across rounds and closed before its SQL changes. Each round
        // pays for the query and its fetch only.
        q2.close();
        q2.setSql(QStringLiteral("select * from Heat where 编号=500 order by 序号"));
        q2.open();
        benchmark::DoNotOptimize(q2.recordCount());
    }
}
BENCHMARK(OpenOneCycleOf1000)->Unit(benchmark::kMillisecond);

// The save-cycle pattern: for each of 100 days, locate it, append or edit it, post at once.
void SaveCyclePattern(benchmark::State& state)
{
    Connection conn;
    conn.setConnectionString(bigDatabase().connectionString());
    conn.connect();
    Query pub(conn);
    // Ids above 100000 lie beyond cycles 1 to 1,000, and each round takes a new one. Every locate
    // misses, so all 100 days are appended and posted one by one.
    qint64 id = 100000;
    for (auto _ : state) {
        ++id; // a new cycle each round: every day is appended
        pub.close();
        pub.setSql(QStringLiteral("select * from Heat where 编号=%1").arg(id));
        pub.open();
        for (int d = 1; d <= 100; ++d) {
            if (pub.locate(QStringLiteral("编号;序号"), {id, d}))
                pub.edit();
            else
                pub.append();
            pub.fieldByName(QStringLiteral("编号")).setAsInteger(id);
            pub.fieldByName(QStringLiteral("序号")).setAsInteger(d);
            pub.fieldByName(QStringLiteral("日期")).setAsDateTime(40000 + d - 1);
            pub.post();
        }
    }
}
BENCHMARK(SaveCyclePattern)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
