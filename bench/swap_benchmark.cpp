// SPDX-License-Identifier: MIT
// Exchanging two equal-length strings: the member swap trades their storage,
// the textbook exchange copies every character three times. Strings short
// enough to live inside the string object are the exception: the member swap
// copies those too, so the lengths sweep across the library's short-string
// capacity, which the output's context reports.
#include <benchmark/benchmark.h>

#include <string>

namespace
{

void BM_MemberSwap(benchmark::State &state)
{
    const auto length = static_cast<std::string::size_type>(state.range(0));
    std::string first(length, 'a');
    std::string second(length, 'b');
    // Google Benchmark's loop: the variable is never read, on purpose.
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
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
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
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

// Short lengths on both sides of libstdc++'s capacity of 15 and libc++'s of
// 22, then geometric steps up to 16 Mi.
void Lengths(benchmark::internal::Benchmark *benchmark)
{
    for (const int length : {1, 8, 15, 16, 22, 23, 32}) {
        benchmark->Arg(length);
    }
    constexpr int first_long = 64;
    constexpr int longest = 16 << 20;
    constexpr int step = 4;
    for (int length = first_long; length <= longest; length *= step) {
        benchmark->Arg(length);
    }
}

const char *LibraryName()
{
#ifdef _LIBCPP_VERSION
    return "libc++";
#elif defined(__GLIBCXX__)
    return "libstdc++";
#else
    return "unknown";
#endif
}

const char *CompilerName()
{
#ifdef __clang__
    return "Clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "unknown";
#endif
}

} // namespace

BENCHMARK(BM_MemberSwap)->Apply(Lengths)->Complexity(benchmark::o1);
BENCHMARK(BM_CopyExchange)->Apply(Lengths)->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::AddCustomContext("compiler", CompilerName());
    benchmark::AddCustomContext("standard_library", LibraryName());
    benchmark::AddCustomContext("short_string_capacity", std::to_string(std::string().capacity()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
