// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the processor time per iteration of every run, so a benchmark can
// print its ratio against a baseline of the same run (processor time: other
// load on the machine disturbs it least).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perIteration[r.benchmark_name()] = r.cpu_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints "<label>: <ratio>" when both runs were measured.
    void PrintRatio(const std::string& measured, const std::string& baseline, const char* label) const {
        const auto m = perIteration.find(measured);
        const auto b = perIteration.find(baseline);
        if (m != perIteration.end() && b != perIteration.end() && b->second > 0)
            std::printf("%s: %.2f\n", label, m->second / b->second);
    }
    std::map<std::string, double> perIteration;
};

// Runs the benchmarks named on the command line, then prints each ratio:
// {measured, baseline, label}.
struct Ratio {
    const char* measured;
    const char* baseline;
    const char* label;
};
inline int RunWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Ratio& r : ratios) reporter.PrintRatio(r.measured, r.baseline, r.label);
    return 0;
}
