// Shared main of the benchmark programs: runs the benchmarks as usual, then prints, for each
// pair (engine, reference), the ratio of their times (below 1: the engine's is faster).
#pragma once
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) m_Times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> m_Times;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<std::pair<const char*, const char*>>& pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [engine, reference] : pairs) {
        auto e = reporter.m_Times.find(engine), r = reporter.m_Times.find(reference);
        if (e == reporter.m_Times.end() || r == reporter.m_Times.end()) continue;
        std::printf("ratio %-28s / %-32s = %.3f\n", engine, reference, e->second / r->second);
    }
    benchmark::Shutdown();
    return 0;
}
