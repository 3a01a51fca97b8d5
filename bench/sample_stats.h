// Median, 99th percentile and maximum of timed samples, reported as benchmark counters: a mean
// alone would hide the one slow sample in five hundred.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

struct Summary {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

inline Summary summarize(std::vector<double> samples)
{
    Summary s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        const auto index = size_t(q * double(samples.size() - 1) + 0.5);
        return samples[std::min(index, samples.size() - 1)];
    };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.max = samples.back();
    return s;
}

// Adds "<prefix>median_ms", "<prefix>p99_ms" and "<prefix>max_ms".
inline void report(benchmark::State& state, const std::vector<double>& millis,
                   const std::string& prefix = std::string())
{
    const Summary s = summarize(millis);
    state.counters[prefix + "median_ms"] = s.median;
    state.counters[prefix + "p99_ms"] = s.p99;
    state.counters[prefix + "max_ms"] = s.max;
}

// The smallest sample that at least `q` of the samples do not exceed (q in 0..1).
inline double percentile(std::vector<double> samples, double q)
{
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = size_t(std::max(1.0, std::ceil(q * double(samples.size())))) - 1;
    return samples[std::min(rank, samples.size() - 1)];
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

}  // namespace bench
