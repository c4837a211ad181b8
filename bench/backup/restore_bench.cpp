// A restore of a chosen file of 1,000 and of 2,000 cycles of 30 days, end to end: the private copy,
// the restore helper reading it in its own process and writing the fresh file, the exclusive hold
// and the replacement; each run replaces the file the run before restored. Beside the time of the
// whole restore, longest_stall_ms is the longest time the event loop stood still meanwhile: how
// long the windows could not repaint (a timer due every 5 ms measures it).
// Run: build/bench/backup/bench_restore
#include "backup/backup_restore.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/schema.h"
#include "data/working_file.h"
#include "thirty_day_cycles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace korimo;

namespace {

class Folder final : public WorkingDatabase {
public:
    explicit Folder(int cycles)
    {
        QDir(dir_.path()).mkpath(QStringLiteral("Data"));
        createDatabaseFile(dataFile(), QLatin1String(kDatabasePassword));
        createDatabaseFile(chosen(), QLatin1String(kDatabasePassword));
        Connection conn;
        conn.setConnectionString(BuildConnectionString(chosen()));
        addThirtyDayCycles(conn, cycles);
    }
    QString dataFile() const override { return dir_.filePath(QStringLiteral("Data/Data.mdb")); }
    QString chosen() const { return dir_.filePath(QStringLiteral("chosen.mdb")); }
    Connection* connection() override { return nullptr; }
    void close() override { }

private:
    QTemporaryDir dir_;
};

void Restore(benchmark::State& state)
{
    backup::setRestoreHelper(QStringLiteral(KORIMO_RESTORE_HELPER), backup::kRestoreHelperTimeLimitMs);
    Folder folder(static_cast<int>(state.range(0)));
    double longest = 0;
    for (auto _ : state) {
        // The event loop's heartbeat: the longest gap between two beats is the longest stall.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 gap = 0;
        QTimer beat;
        beat.setInterval(5);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            gap = std::max(gap, now - last);
            last = now;
        });
        beat.start();
        QString why;
        const bool restored = backup::restoreDatabase(folder, folder.chosen(), &why);
        gap = std::max(gap, clock.elapsed() - last);
        if (!restored) {
            state.SkipWithError(why.toUtf8().constData());
            return;
        }
        longest = std::max(longest, static_cast<double>(gap));
    }
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(Restore)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The restore runs the event loop while the helper works, as in the program.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
