// Changing the key of a working file of 1,000 and of 2,000 cycles of 30 days, end to end: the
// exclusive hold, the copy through the program's connection under the new key, synced, the check
// of the new file with that key (tables, quick check, every row), the rename and the connection
// going over to the new file. Each run sets a passphrase on a file with the program's password,
// then removes it again; the two are timed apart.
//
// The start of a working file of 2,000 cycles keyed by an earlier Korimo (the engine's derivation),
// once its passphrase is typed: Argon2id's key tried, the engine's, and the file keyed anew with
// Argon2id's key (what the question's busy bar stands for, once). derive_ms in KeyChange is the
// derivation of a new key before the change itself.
//
// The start's look at the kept copy when there is nothing to put right, as on every normal start:
// with the program's password (whether a key change was cut short), and with a passphrase (and the
// first bytes of the kept copy read). To hold against the start itself, BM_StartupKorimo of
// app_bench.
// Run: build/bench/privacy/bench_rekey
#include "core/secret.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/schema.h"
#include "data/working_file.h"
#include "privacy/kept_copy.h"
#include "privacy/unlock_window.h"
#include "privacy/working_key.h"
#include "thirty_day_cycles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using namespace korimo;

namespace {

class Folder final : public WorkingDatabase {
public:
    explicit Folder(int cycles)
    {
        QDir(dir_.path()).mkpath(QStringLiteral("Data"));
        data_file_ = dataFilePath(dir_.path() + QLatin1Char('/'));
        createDatabaseFile(data_file_, QLatin1String(kDatabasePassword));
        conn_.setConnectionString(BuildConnectionString(data_file_));
        addThirtyDayCycles(conn_, cycles);
    }
    ~Folder() override
    {
        conn_.disconnect();
        forgetFileKey(data_file_);
    }
    QString dataFile() const override { return data_file_; }
    Connection* connection() override { return conn_.isConnected() ? &conn_ : nullptr; }
    void close() override { conn_.disconnect(); }

private:
    QTemporaryDir dir_;
    QString data_file_;
    Connection conn_;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void KeyChange(benchmark::State& state)
{
    Folder folder(static_cast<int>(state.range(0)));
    std::vector<double> set;
    std::vector<double> removed;
    std::vector<double> derived;
    for (auto _ : state) {
        QString text = QStringLiteral("春眠不觉晓 bench");
        QElapsedTimer clock;
        clock.start();
        const DatabaseKey key = DatabaseKey::forNewFile(Secret::fromText(text));
        derived.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        QString why;
        clock.restart();
        if (privacy::changeWorkingKey(folder, &key, &why) != privacy::KeyChange::Done) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
        set.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        if (privacy::changeWorkingKey(folder, nullptr, &why) != privacy::KeyChange::Done) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
        removed.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["set_ms"] = median(set);
    state.counters["remove_ms"] = median(removed);
    state.counters["derive_ms"] = median(derived);
}

void StartKeyedTheOldWay(benchmark::State& state)
{
    Folder folder(static_cast<int>(state.range(0)));
    {
        QString text = QStringLiteral("春眠不觉晓 bench");
        const DatabaseKey old = DatabaseKey::forNewFile(Secret::fromText(text), KeyDerivation::Engine);
        QString why;
        if (privacy::changeWorkingKey(folder, &old, &why) != privacy::KeyChange::Done) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
    }
    folder.close();
    const QString pristine = folder.dataFile() + QStringLiteral(".pristine");
    QFile::copy(folder.dataFile(), pristine);
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        forgetFileKey(folder.dataFile());
        QFile::remove(folder.dataFile());
        QFile::copy(pristine, folder.dataFile());
        QString text = QStringLiteral("春眠不觉晓 bench");
        Secret passphrase = Secret::fromText(text);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        if (privacy::unlockWithPassphrase(folder.dataFile(), std::move(passphrase)) != privacy::Unlocked::KeyedAnew) {
            state.SkipWithError("not keyed anew");
            return;
        }
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["start_ms"] = median(times);
}

void KeptCopyLookAtStart(benchmark::State& state)
{
    Folder folder(30);
    std::optional<DatabaseKey> key;
    if (state.range(0) != 0) {
        QString text = QStringLiteral("春眠不觉晓 bench");
        key = DatabaseKey::forNewFile(Secret::fromText(text));
        QString why;
        if (privacy::changeWorkingKey(folder, &*key, &why) != privacy::KeyChange::Done) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
    }
    const QString kept = keptCopyFor(folder.dataFile());
    QFile(kept).open(QIODevice::WriteOnly);
    folder.connection()->copyTo(kept, key ? &*key : nullptr);
    for (auto _ : state) {
        if (privacy::settleKeptCopyAtStart(folder.dataFile()) != privacy::KeptCopyAtStart::Fine) {
            state.SkipWithError("the kept copy was not fine");
            return;
        }
    }
}

} // namespace

BENCHMARK(KeyChange)->Arg(1000)->Arg(2000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(StartKeyedTheOldWay)->Arg(2000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(KeptCopyLookAtStart)->ArgName("passphrase")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
