// The analysis window sums up a whole file at once, so the rule and the statistics over 1,000
// cycles of 30 days must take at most 20 ms. Run: build/bench/analysis/bench_analysis

#include "analysis/cycle_analysis.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace korimo::analysis;

// 1,000 cycles of 30 days: biphasic curves in 0.05 degree steps with day-to-day noise, the rise on
// a different day from cycle to cycle, a missed morning now and then, and every tenth cycle flat.
std::vector<CycleDays> thousandCycles()
{
    std::uint32_t seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 16) % 5); // 0 to 4 steps of 0.05
    };
    std::vector<CycleDays> cycles(1000);
    double start = 40000.0;
    for (std::size_t c = 0; c < cycles.size(); ++c) {
        CycleDays& cycle = cycles[c];
        cycle.id = static_cast<std::int64_t>(c) + 1;
        cycle.startDate = start;
        cycle.days = 30;
        const int rise = 12 + static_cast<int>(c % 7);
        const bool flat = c % 10 == 9;
        for (int day = 1; day <= 30; ++day) {
            const double base = !flat && day >= rise ? 36.7 : 36.3;
            const double temperature = day % 11 == 4 ? 0.0 : base + 0.05 * noise();
            cycle.readings.push_back({day, temperature});
        }
        start += 30.0;
    }
    return cycles;
}

void BM_AnalyseThousandCycles(benchmark::State& state)
{
    const std::vector<CycleDays> cycles = thousandCycles();
    // Today falls in the last cycle, which is then running, as in a file in daily use.
    const double today = cycles.back().startDate + 14;
    int shifts = 0;
    for (auto _ : state) {
        const FileAnalysis result = analyseCycles(cycles, today);
        shifts = result.statistics.cyclesWithShift;
        benchmark::DoNotOptimize(result.statistics.expectedNextStart);
    }
    state.counters["cycles"] = static_cast<double>(cycles.size());
    state.counters["shifts"] = shifts;
}
BENCHMARK(BM_AnalyseThousandCycles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
