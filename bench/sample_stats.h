// Median, 99th percentile and maximum of timed samples, reported as benchmark counters: a mean
// alone would hide the one slow sample in five hundred.
#pragma once

#include <algorithm>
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

}  // namespace bench
