// "保存周期" of a 100-day cycle through the real handler, in a database of 1,000 cycles: a new
// cycle (100 days appended) and the same cycle saved again unchanged (100 days located and
// rewritten). Run: build/bench/records/bench_save_cycle
#include "app/main_window.h"
#include "controls.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/schema.h"
#include "data/transaction.h"
#include "data/values.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace korimo;

namespace {

// A program folder whose working database holds 1,000 cycles of 100 days.
class BigProgramFolder {
public:
    BigProgramFolder()
    {
        QDir(dir_.path()).mkpath(QStringLiteral("Data"));
        const QString data = dataFilePath(path());
        createDatabaseFile(data, QLatin1String(kDatabasePassword));
        createDatabaseFile(demoDataFilePath(path()), QLatin1String(kDatabasePassword));
        Connection conn;
        conn.setConnectionString(BuildConnectionString(data));
        Transaction transaction(conn);
        for (int c = 1; c <= 1000; ++c) {
            conn.execute(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (%1, 100, 'c%2')")
                             .arg(30000 + c * 100)
                             .arg(c));
            QString sql = QStringLiteral("insert into Heat (编号, 序号, 日期, 体温) values ");
            for (int d = 1; d <= 100; ++d)
                sql += QStringLiteral("%1(%2, %3, %4, 36.5)")
                           .arg(d > 1 ? QStringLiteral(",") : QString())
                           .arg(c)
                           .arg(d)
                           .arg(30000 + c * 100 + d - 1);
            conn.execute(sql);
        }
        transaction.commit();
    }
    QString path() const { return dir_.path() + QLatin1Char('/'); }

private:
    QTemporaryDir dir_;
};

// The window and its folder live until main() lets them go, while the application still exists:
// a window destroyed after it (as a static would be, at exit) crashes the program.
struct Bench {
    BigProgramFolder folder;
    std::unique_ptr<TFrm_Main> w;
};
std::unique_ptr<Bench>& bench()
{
    static std::unique_ptr<Bench> b;
    return b;
}

TFrm_Main& window()
{
    std::unique_ptr<Bench>& b = bench();
    if (!b) {
        b = std::make_unique<Bench>();
        b->w = std::make_unique<TFrm_Main>(b->folder.path());
        b->w->show();
    }
    return *b->w;
}

void SaveNewCycle(benchmark::State& state)
{
    TFrm_Main& w = window();
    Query* cycles = testing::control<Query>(w, "Q1");
    QPushButton* save = testing::control<QPushButton>(w, "Button2");
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cycles->append();
        cycles->fieldByName(QStringLiteral("起始日期")).setAsDateTime(toDateTimeValue(QDate(2020, 1, 1)) + n++);
        cycles->fieldByName(QStringLiteral("天数")).setAsInteger(100);
        state.ResumeTiming();
        save->click();
    }
}
BENCHMARK(SaveNewCycle)->Unit(benchmark::kMillisecond)->Iterations(10);

void SaveUnchangedCycle(benchmark::State& state)
{
    TFrm_Main& w = window();
    testing::control<Query>(w, "Q1")->last();
    QPushButton* save = testing::control<QPushButton>(w, "Button2");
    for (auto _ : state)
        save->click();
}
BENCHMARK(SaveUnchangedCycle)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench().reset();
    return 0;
}
