#pragma once
// Our figure beside its anchor, measured in the same run: each benchmark that
// compares itself with an anchor times both alternately (so that a load on
// the machine falls on both alike) and reports the medians in milliseconds
// and their ratio as counters of its output line.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Milliseconds the work takes.
inline double timeMs(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures
{
    std::vector<double> ours;
    std::vector<double> anchor;

    // Times one round of each; `prepare` runs untimed before each of them.
    void round(const std::function<void()>& ourWork, const std::function<void()>& anchorWork,
               const std::function<void()>& prepare = {})
    {
        if (prepare)
            prepare();
        ours.push_back(timeMs(ourWork));
        if (prepare)
            prepare();
        anchor.push_back(timeMs(anchorWork));
    }

    // Sets the counters ours_ms, anchor_ms and ratio (ours / anchor) and
    // reports our median as the iteration's time.
    void report(benchmark::State& state) const
    {
        const double o = medianOf(ours), a = medianOf(anchor);
        state.counters["ours_ms"] = o;
        state.counters["anchor_ms"] = a;
        state.counters["ratio"] = a > 0 ? o / a : 0;
    }
};

} // namespace bench
