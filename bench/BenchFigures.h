#pragma once
// Our figure beside its anchor, measured in the same run: each benchmark that
// compares itself with an anchor times both alternately (so that a load on
// the machine falls on both alike) and reports the medians in milliseconds
// and their ratio as counters of its output line: clock time, and the
// thread's CPU time, which a machine shared with other work disturbs less
// (waits for the disk are not in it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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

inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figures
{
    std::vector<double> ours;
    std::vector<double> anchor;
    std::vector<double> oursCpu;
    std::vector<double> anchorCpu;

    // Times one round of each; `prepare` runs untimed before each of them.
    void round(const std::function<void()>& ourWork, const std::function<void()>& anchorWork,
               const std::function<void()>& prepare = {})
    {
        if (prepare)
            prepare();
        double cpu = threadCpuMs();
        ours.push_back(timeMs(ourWork));
        oursCpu.push_back(threadCpuMs() - cpu);
        if (prepare)
            prepare();
        cpu = threadCpuMs();
        anchor.push_back(timeMs(anchorWork));
        anchorCpu.push_back(threadCpuMs() - cpu);
    }

    // Sets the counters ours_ms, anchor_ms and ratio (ours / anchor), and
    // the same of CPU time when it was measured.
    void report(benchmark::State& state) const
    {
        const double o = medianOf(ours), a = medianOf(anchor);
        state.counters["ours_ms"] = o;
        state.counters["anchor_ms"] = a;
        state.counters["ratio"] = a > 0 ? o / a : 0;
        if (!oursCpu.empty()) {
            const double oc = medianOf(oursCpu), ac = medianOf(anchorCpu);
            state.counters["ours_cpu_ms"] = oc;
            state.counters["anchor_cpu_ms"] = ac;
            state.counters["cpu_ratio"] = ac > 0 ? oc / ac : 0;
        }
    }
};

} // namespace bench
