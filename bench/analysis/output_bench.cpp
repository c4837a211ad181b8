// The long commands of the analysis window on a file of 2,000 cycles of 30 days: "导出PDF",
// "导出CSV" and "导入CSV", each through its real command with the save or open dialog answered at
// once. Besides the time of the whole command, each run measures how long the window behind went
// without a turn of the event loop (the counter "longest_freeze_ms"): a timer ticks every 10 ms
// while the command runs, and the longest gap between two ticks is the longest the program could
// not repaint. Target: no gap longer than 0.2 s on the 2-core machine (the progress window of
// the commands turns the event loop every 30 ms; the longest steps are the first page of the
// report, the layout of its overview and the first showing of the progress window).
// After "导出PDF" the counter "resident_after_mb" is what the process still holds (target: under
// 80 MB; the file of 2,000 cycles, Qt and the fonts included).
// Run: build/bench/analysis/bench_analysis_output

#include "analysis/csv_export.h"
#include "analysis/csv_import.h"
#include "analysis/cycle_report.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "platform/fonts.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace korimo;

namespace {

constexpr int kCycles = 2000;
constexpr int kDays = 30;

// Biphasic cycles with a remark now and then, one of them long enough to wrap in the report.
void storeCycles(Connection& conn)
{
    Transaction transaction(conn);
    for (int c = 0; c < kCycles; ++c) {
        std::vector<testing::TestDay> days;
        for (int d = 1; d <= kDays; ++d) {
            const double base = d >= 13 + c % 5 ? 36.7 : 36.3;
            // As typed: two decimals at most.
            const double reading = std::round((base + 0.05 * ((c + d) % 4)) * 100) / 100;
            QString remark;
            if (d % 9 == 0)
                remark = QStringLiteral("感冒");
            if (d == 20 && c % 3 == 0)
                remark = QStringLiteral("感冒发热，服用退烧药后体温偏高，夜里睡得很晚，早上测量时间推迟了一小时");
            days.emplace_back(reading, d <= 5, d == 14, remark);
        }
        testing::storeCycle(conn, QDate(1900, 1, 1).addDays(30L * c), kDays, QStringLiteral("周期%1").arg(c + 1), days);
    }
    transaction.commit();
}

// The longest time the event loop had no turn while `command` ran.
double longestFreezeMs(const std::function<void()>& command)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    clock.start();
    command();
    longest = std::max(longest, clock.elapsed() - last);
    return static_cast<double>(longest);
}

class File {
public:
    File()
    {
        conn.setConnectionString(db.connectionString());
        storeCycles(conn);
    }
    testing::TempDatabase db;
    Connection conn;
};

File& file()
{
    static File f;
    return f;
}

void reportFreeze(benchmark::State& state, double longest)
{
    state.counters["longest_freeze_ms"] = benchmark::Counter(longest, benchmark::Counter::kAvgIterations);
    state.counters["cycles"] = kCycles;
}

// This process's resident memory in MB (VmRSS of /proc/self/status).
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

void ExportPdf(benchmark::State& state)
{
    Connection& conn = file().conn;
    QTemporaryDir dir;
    double longest = 0;
    for (auto _ : state) {
        testing::ScriptedDialogs dialogs; // which cycles: all of them, as proposed
        dialogs.choose(dir.filePath(QStringLiteral("report.pdf")));
        dialogs.answer(true); // replace the file of the run before
        longest += longestFreezeMs([&] { analysis::exportPdfCommand(nullptr, conn); });
    }
    reportFreeze(state, longest);
    // What the program keeps once the report is written (target: under 80 MB).
    state.counters["resident_after_mb"] = residentMb();
}
BENCHMARK(ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void ExportCsv(benchmark::State& state)
{
    Connection& conn = file().conn;
    QTemporaryDir dir;
    double longest = 0;
    for (auto _ : state) {
        testing::ScriptedDialogs dialogs;
        dialogs.choose(dir.filePath(QStringLiteral("cycles.csv")));
        dialogs.answer(true);
        longest += longestFreezeMs([&] { analysis::exportCsvCommand(nullptr, conn); });
    }
    reportFreeze(state, longest);
}
BENCHMARK(ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each run imports the file into a fresh, empty database, so that every cycle is stored.
void ImportCsv(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("cycles.csv"));
    {
        QFile out(csv);
        out.open(QIODevice::WriteOnly);
        out.write(analysis::cyclesCsv(analysis::readCycleRecords(file().conn)));
    }
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testing::TempDatabase target;
        Connection conn;
        conn.setConnectionString(target.connectionString());
        testing::ScriptedDialogs dialogs;
        dialogs.choose(csv);
        state.ResumeTiming();
        longest += longestFreezeMs([&] { analysis::importCsvCommand(nullptr, conn, false, [] {}); });
    }
    reportFreeze(state, longest);
}
BENCHMARK(ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As Korimo runs: its fonts and the Chinese dates.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    platform::installLookFaces();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
