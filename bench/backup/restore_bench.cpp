// A restore of a chosen file of 1,000 cycles of 30 days, end to end: the private copy, the
// restore helper reading it in its own process and writing the fresh file, the exclusive hold
// and the replacement; each run replaces the file the run before restored.
// Run: build/bench/backup/bench_restore
#include "backup/backup_restore.h"
#include "backup/working_database.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/schema.h"
#include "data/transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace korimo;

namespace {

class Folder final : public backup::WorkingDatabase {
public:
    Folder()
    {
        QDir(dir_.path()).mkpath(QStringLiteral("Data"));
        createDatabaseFile(dataFile(), QLatin1String(kDatabasePassword));
        createDatabaseFile(chosen(), QLatin1String(kDatabasePassword));
        Connection conn;
        conn.setConnectionString(BuildConnectionString(chosen()));
        Transaction transaction(conn);
        for (int c = 1; c <= 1000; ++c) {
            conn.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (%1, 30, 'c%2')")
                             .arg(30000 + c * 30)
                             .arg(c));
            QString sql = QStringLiteral("insert into Heat (编号, 序号, 日期, 体温, 备注) values ");
            for (int d = 1; d <= 30; ++d)
                sql += QStringLiteral("%1(%2, %3, %4, 36.5, '备注')")
                           .arg(d > 1 ? QStringLiteral(",") : QString())
                           .arg(c)
                           .arg(d)
                           .arg(30000 + c * 30 + d - 1);
            conn.execute(sql);
        }
        transaction.commit();
    }
    QString dataFile() const override { return dir_.filePath(QStringLiteral("Data/Data.mdb")); }
    QString chosen() const { return dir_.filePath(QStringLiteral("chosen.mdb")); }
    Connection* connection() override { return nullptr; }
    void close() override {}

private:
    QTemporaryDir dir_;
};

void RestoreOf1000Cycles(benchmark::State& state)
{
    backup::setRestoreHelper(QStringLiteral(KORIMO_RESTORE_HELPER), backup::kRestoreHelperTimeLimitMs);
    Folder folder;
    for (auto _ : state) {
        QString why;
        if (!backup::restoreDatabase(folder, folder.chosen(), &why)) {
            state.SkipWithError(why.toUtf8().constData());
            return;
        }
    }
}
BENCHMARK(RestoreOf1000Cycles)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
