// The benchmarks' entry point. Timings differ from machine to machine, so results are read as
// ratios: every benchmark named "Group/..." is reported against "Group/baseline..." of the
// same run, and the goals the benches state (BenchGoals.h) are listed with their figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchGoals.h"
#include "platform/MainThread.h"

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the mean counts; otherwise the single run.
        for (const Run& run : runs) {
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.run_type != Run::RT_Iteration && !mean) continue;
            const std::string name = run.run_name.str();
            auto it = std::find_if(times_.begin(), times_.end(), [&](const auto& t) { return t.first == name; });
            if (it == times_.end()) times_.emplace_back(name, run.GetAdjustedRealTime());
            else if (mean) it->second = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::map<std::string, double> baselines;
        for (const auto& [name, time] : times_)
            if (name.find("/baseline") != std::string::npos) baselines[name.substr(0, name.find('/'))] = time;
        std::printf("\nRatios against the baseline of each group (lower is faster):\n");
        for (const auto& [name, time] : times_) {
            if (name.find("/baseline") != std::string::npos) continue;
            const auto base = baselines.find(name.substr(0, name.find('/')));
            if (base == baselines.end() || base->second <= 0) continue;
            std::printf("  %-48s %6.2f x\n", name.c_str(), time / base->second);
        }
        std::lock_guard guard(bench::goalsLock());
        if (bench::goals().empty()) return;
        std::printf("\nGoals:\n");
        for (const bench::Goal& g : bench::goals())
            std::printf("  %-64s %8.4g %s  (goal %s %g %s)  %s\n", g.what.c_str(), g.figure, g.unit.c_str(),
                        g.atMost ? "<=" : ">=", g.limit, g.unit.c_str(), g.met() ? "met" : "NOT MET");
    }

private:
    std::vector<std::pair<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // The benchmarks run on this thread, which the app's main-thread checks must know.
    platform::markMainThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
