// SPDX-License-Identifier: MIT
// Exchanging two equal-length strings: the member swap trades their storage,
// the textbook exchange copies every character three times.
#include <benchmark/benchmark.h>

#include <string>

namespace
{

void BM_MemberSwap(benchmark::State &state)
{
    const auto length = static_cast<std::string::size_type>(state.range(0));
    std::string first(length, 'a');
    std::string second(length, 'b');
    for (auto _ : state) {
        first.swap(second);
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(second);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}

void BM_CopyExchange(benchmark::State &state)
{
    const auto length = static_cast<std::string::size_type>(state.range(0));
    std::string first(length, 'a');
    std::string second(length, 'b');
    for (auto _ : state) {
        // The copy is the point: this is the exchange the member swap avoids.
        std::string temporary(first); // NOLINT(performance-unnecessary-copy-initialization)
        first = second;
        second = temporary;
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(second);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}

// 8 characters fit in the string itself; from 64 on they live on the heap.
constexpr int shortest = 8;
constexpr int longest = 16 << 20;
constexpr int step = 8;

} // namespace

BENCHMARK(BM_MemberSwap)
    ->RangeMultiplier(step)
    ->Range(shortest, longest)
    ->Complexity(benchmark::o1);
BENCHMARK(BM_CopyExchange)
    ->RangeMultiplier(step)
    ->Range(shortest, longest)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
