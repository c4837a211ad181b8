// What a passphrase's key costs: the user once per start, an attacker once per guess.
//
// BM_Argon2idAsTheProgramDerives: the derivation a start waits for, Argon2id at the program's cost
// (64 MiB, 4 lanes on their own threads): about half a second on the two-core machine is the aim.
// BM_Argon2idOneCore and BM_EngineDerivationOneCore: one guess on one core, as an attacker runs one
// guess per core, with Argon2id at the program's cost and with the engine's own derivation
// (PBKDF2-HMAC-SHA1, 64,000 rounds) that files keyed by earlier Korimo have; the counter
// guesses_per_s_per_core is what one core of this machine gets through.
// Run: build/bench/privacy/bench_key_derivation --benchmark_repetitions=5
// (take the quiet minimum: another build on the machine slows every run down).
#include "core/secret.h"
#include "data/key_derivation.h"

#include <argon2.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

using namespace korimo;

namespace {

Secret passphrase()
{
    QString text = QStringLiteral("春眠不觉晓 bench 42");
    return Secret::fromText(text);
}

constexpr std::array<unsigned char, 16> kSalt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void perGuess(benchmark::State& state)
{
    state.counters["guesses_per_s_per_core"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                                  benchmark::Counter::kIsRate);
}

void BM_Argon2idAsTheProgramDerives(benchmark::State& state)
{
    const Secret secret = passphrase();
    std::array<unsigned char, 32> key{};
    for (auto _ : state) {
        deriveArgon2id(secret, kSalt.data(), kSalt.size(), kPassphraseCost, key.data(), key.size());
        benchmark::DoNotOptimize(key);
    }
    state.counters["memory_MiB"] = kPassphraseCost.memoryKiB / 1024.0;
    state.counters["passes"] = kPassphraseCost.passes;
}

void BM_Argon2idOneCore(benchmark::State& state)
{
    const Secret secret = passphrase();
    std::array<unsigned char, 32> key{};
    for (auto _ : state) {
        // The same function and cost, its four lanes one after the other on one thread.
        argon2_context context{};
        context.out = key.data();
        context.outlen = key.size();
        context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(secret.data()));
        context.pwdlen = static_cast<std::uint32_t>(secret.size());
        context.salt = const_cast<unsigned char*>(kSalt.data());
        context.saltlen = kSalt.size();
        context.t_cost = kPassphraseCost.passes;
        context.m_cost = kPassphraseCost.memoryKiB;
        context.lanes = kPassphraseCost.lanes;
        context.threads = 1;
        context.version = ARGON2_VERSION_13;
        if (argon2_ctx(&context, Argon2_id) != ARGON2_OK) {
            state.SkipWithError("argon2_ctx failed");
            return;
        }
        benchmark::DoNotOptimize(key);
    }
    perGuess(state);
}

void BM_EngineDerivationOneCore(benchmark::State& state)
{
    const Secret secret = passphrase();
    std::array<unsigned char, 32> key{};
    for (auto _ : state) {
        deriveEngineKey(secret, kSalt.data(), kSalt.size(), key.data(), key.size());
        benchmark::DoNotOptimize(key);
    }
    perGuess(state);
}

} // namespace

BENCHMARK(BM_Argon2idAsTheProgramDerives)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Argon2idOneCore)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_EngineDerivationOneCore)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
