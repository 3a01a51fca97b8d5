// Median, 99th percentile and maximum of timed samples, reported as benchmark counters: a mean
// alone would hide the one slow sample in five hundred.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// Milliseconds of the steady clock since `start`: the unit every sample here is kept in.
inline double millisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct Summary {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// The smallest sample that at least `q` of the samples do not exceed (q in 0..1): the nearest
// rank, so that the 99th percentile of a few hundred samples is one of them, not a blend.
inline double percentile(std::vector<double> samples, double q)
{
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = size_t(std::max(1.0, std::ceil(q * double(samples.size())))) - 1;
    return samples[std::min(rank, samples.size() - 1)];
}

// The median (of the middle two for an even count, as Google Benchmark's own), the 99th
// percentile and the maximum.
inline Summary summarize(std::vector<double> samples)
{
    Summary s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    s.median = (samples[(n - 1) / 2] + samples[n / 2]) / 2;
    s.p99 = percentile(samples, 0.99);
    s.max = samples.back();
    return s;
}

// Adds "<prefix>median_<unit>", "<prefix>p99_<unit>" and "<prefix>max_<unit>" (samples in that
// unit: milliseconds unless said otherwise).
inline void report(benchmark::State& state, const std::vector<double>& samples,
                   const std::string& prefix = std::string(), const std::string& unit = "ms")
{
    const Summary s = summarize(samples);
    state.counters[prefix + "median_" + unit] = s.median;
    state.counters[prefix + "p99_" + unit] = s.p99;
    state.counters[prefix + "max_" + unit] = s.max;
}

// Runs `b` as `repetitions` single timed operations (manual time, in milliseconds) and reports
// their median, 99th percentile and maximum instead of each repetition.
inline void singleOperations(benchmark::internal::Benchmark* b, int repetitions)
{
    b->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ComputeStatistics("p99", [](const std::vector<double>& v) { return percentile(v, 0.99); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return percentile(v, 1.0); })
        ->ReportAggregatesOnly(true);
}

// The machine's load averages as /proc/loadavg gives them ("1.02 0.87 0.55 ..."): figures are
// only comparable with the load they were taken under.
inline std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Adds the load to the benchmark's context (printed in its header) under `key`.
inline void addLoadContext(const std::string& key = "load_before")
{
    benchmark::AddCustomContext(key, loadAverage());
}

// Prints the load at the end of a run, when the header has long been printed.
inline void printLoad(const char* when)
{
    std::fprintf(stderr, "load %s: %s\n", when, loadAverage().c_str());
}

// What every benchmark program's main does once its application object exists: runs the
// benchmarks asked for, with the load before them in the header and the load after them at the
// end.
inline int runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    addLoadContext();
    benchmark::RunSpecifiedBenchmarks();
    printLoad("after");
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
