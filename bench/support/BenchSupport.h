#ifndef BENCH_SUPPORT_BENCHSUPPORT_H
#define BENCH_SUPPORT_BENCHSUPPORT_H

// Shared frame of the benchmark programs: start the base library on the test
// host, run the selected benchmarks with a reporter that remembers each
// benchmark's time, then print the ratios each program cares about.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "baselib/core/Lib.h"
#include "tests/support/TestHost.h"

// Google Benchmark reports nanoseconds; the ratios print microseconds.
constexpr double NANOSECONDS_PER_MICROSECOND = 1000.0;

// Remembers the real and the CPU time of every benchmark by its run name
// ("BM_X/64"); with repetitions, the median stands for the benchmark.
// Remembers too which benchmarks stopped on an error (a check of their work
// that failed).
class zkBenchTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred) {
                failed.push_back(run.benchmark_name());
            } else if (run.run_type == Run::RT_Iteration || median) {
                times[run.run_name.str()] = run.GetAdjustedRealTime();
                cpuTimes[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The benchmarks that stopped on an error, in the order they ran.
    const std::vector<std::string>& Failed() const { return failed; }

    // The time of the named benchmark, or 0 when it did not run. A name
    // also matches a run that adds settings to it ("X" finds "X/iterations:3").
    double Time(const std::string& name) const { return Find(times, name); }
    // The same for the CPU time of the benchmark's thread.
    double CpuTime(const std::string& name) const { return Find(cpuTimes, name); }

    // Prints "label: <ours / theirs>" when both ran.
    void PrintRatio(const std::string& label, const std::string& ours, const std::string& theirs) const {
        PrintQuotient(label, Time(ours), Time(theirs));
    }
    // The same with the CPU times.
    void PrintCpuRatio(const std::string& label, const std::string& ours, const std::string& theirs) const {
        PrintQuotient(label, CpuTime(ours), CpuTime(theirs));
    }

    const std::map<std::string, double>& All() const { return times; }

private:
    static void PrintQuotient(const std::string& label, double ours, double theirs) {
        if (ours > 0.0 && theirs > 0.0) {
            std::printf("  %-40s %8.2f\n", label.c_str(), ours / theirs);
        }
    }
    static double Find(const std::map<std::string, double>& table, const std::string& name) {
        const auto exact = table.find(name);
        if (exact != table.end()) {
            return exact->second;
        }
        const std::string prefix = name + "/";
        const auto next = table.lower_bound(prefix);
        if (next != table.end() && next->first.compare(0, prefix.size(), prefix) == 0) {
            return next->second;
        }
        return 0.0;
    }

    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
    std::vector<std::string> failed;
};

// The repetitions a benchmark takes: as many as it asks for, but one when
// VANTREL_BENCH_QUICK is set (scripts/bench.sh --quick), which only asks
// whether every program runs to the end.
inline int BenchRepetitions(int repetitions) {
    const char* quick = std::getenv("VANTREL_BENCH_QUICK");
    return quick != nullptr && *quick != '\0' ? 1 : repetitions;
}

// A benchmark's usual repetitions (five, one in a quick run), of which only
// the aggregates are reported: the median stands for the benchmark.
inline void MediansOfRepetitions(benchmark::internal::Benchmark* bench) {
    bench->Repetitions(BenchRepetitions(5))->ReportAggregatesOnly(true);
}

// A benchmark whose every run is one whole job (a drop, a figure's steps):
// one iteration a repetition, the usual repetitions, in milliseconds.
inline void WholeRuns(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(BenchRepetitions(5));
}

// Runs the program's benchmarks. `prepare` runs once the library is started
// (e.g. to check that both implementations give the same answers); `report`
// prints the ratios afterwards. Either may be empty. Returns 1 when a
// benchmark stopped on an error, so that a failed check fails the program.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& prepare,
                         const std::function<void(const zkBenchTimes&)>& report) {
    TestHost().Install();
    zkLib::Init();
    if (prepare) {
        prepare();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    zkBenchTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    if (report) {
        std::printf("\n");
        report(times);
    }
    benchmark::Shutdown();
    zkLib::ShutDown();
    if (!times.Failed().empty()) {
        std::printf("\n%zu benchmark runs stopped on an error, the first %s\n", times.Failed().size(),
                    times.Failed().front().c_str());
        return 1;
    }
    return 0;
}

#endif
