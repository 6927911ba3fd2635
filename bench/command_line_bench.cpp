// What a user waits for: the command-line program run as a whole process on a
// data file (start, reading, every case, every report written to the file), on
// the benchmarks' 182-node grid (156 loops, 337 pipes, lengths 60-250 m, the
// hydraulic tables and the route listing printed) with 20 cases and with one
// case; the program's start alone (--version); and the same runs inside this
// process, without the process start. The whole-process runs count the CPU
// time of the child (user + system) as well as the wall time: on a shared
// machine the CPU time is the figure to compare. bench/README.md holds the
// figures.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/run.h"
#include "prep/check/checker.h"
#include "support/files.h"
#include "support/runner.h"
#include "support/sample_projects.h"

namespace {

using namespace pna;

std::string grid_text(int cases) {
    return test::data_file_text(test::bench_grid_project(cases));
}

// The drawing benchmark keeps the grid its figures were measured on.
std::string drawing_grid_text() {
    return test::data_file_text(test::with_cases(test::grid_project(13, 14), 20));
}

// CPU seconds (user + system) of the children waited for so far.
double children_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The children's CPU time per iteration, in ms, as a counter.
void count_child_cpu(benchmark::State& state, double cpu_before) {
    state.counters["child_cpu_ms"] = benchmark::Counter((children_cpu_seconds() - cpu_before) * 1e3,
                                                        benchmark::Counter::kAvgIterations);
}

// Runs the program once in `dir`; a run that fails stops the benchmark with
// how it ended.
bool run_once(benchmark::State& state, const test::TempDir& dir,
              const std::vector<std::string>& args) {
    const test::CliOutcome r = test::run_cli_in(dir.path(), args);
    if (r.status != 0) state.SkipWithError(("the run ended with " + r.how).c_str());
    return r.status == 0;
}

void BM_CommandLineRun(benchmark::State& state) {
    const int cases = static_cast<int>(state.range(0));
    test::TempDir dir;
    dir.write("PNA.DAT", grid_text(cases));
    const double cpu = children_cpu_seconds();
    for (auto _ : state) {
        if (!run_once(state, dir, {"--yes", "PNA.DAT"})) break;
    }
    count_child_cpu(state, cpu);
    std::error_code ec;
    state.counters["report_bytes"] =
        static_cast<double>(std::filesystem::file_size(dir / "出力結果.txt", ec));
    state.SetLabel("182 nodes, " + std::to_string(cases) + (cases == 1 ? " case" : " cases"));
}
BENCHMARK(BM_CommandLineRun)->Arg(20)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's start and end alone: what every run costs before it reads.
void BM_CommandLineVersion(benchmark::State& state) {
    test::TempDir dir;
    const double cpu = children_cpu_seconds();
    for (auto _ : state) {
        if (!run_once(state, dir, {"--version"})) break;
    }
    count_child_cpu(state, cpu);
}
BENCHMARK(BM_CommandLineVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 20-case run asking for the drawing (a network page per case), with
// the side file of node positions already there (arg 1) or laid out anew
// every run (arg 0). The limit is twice the plain run; it is not met.
//
// Measured on the same loaded 2-core machine (load average 8 to 10, medians of
// 3): plain run 422 ms; with the drawing 5.7 s with the positions read, 5.8 s
// with the layout made anew (the layout itself is well under 0.1 s). In CPU
// time one process takes 0.06 s plain and 0.75-0.9 s with the drawing: the
// grid's sheets hold 520 labels each, most of them crowded at A3, and the time
// goes to the label placement (about a third), Qt's text shaping and PDF
// painting, and compressing the 1.1 MB of pages.
void BM_CommandLineDrawing(benchmark::State& state) {
    const bool keep_side_file = state.range(0) != 0;
    test::TempDir dir;
    dir.write("PNA.DAT", drawing_grid_text());
    for (auto _ : state) {
        if (!keep_side_file) {
            state.PauseTiming();
            std::filesystem::remove(dir / "PNA.DAT.xy");
            state.ResumeTiming();
        }
        if (!run_once(state, dir, {"--yes", "--drawing", "d.pdf", "PNA.DAT"})) break;
    }
    std::error_code ec;
    state.counters["pdf_bytes"] =
        static_cast<double>(std::filesystem::file_size(dir / "d.pdf", ec));
    state.SetLabel(std::string("182 nodes, 20 cases, drawing, ") +
                   (keep_side_file ? "positions read" : "positions laid out"));
}
BENCHMARK(BM_CommandLineDrawing)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InProcessRun(benchmark::State& state) {
    const int cases = static_cast<int>(state.range(0));
    test::TempDir dir;
    dir.write("PNA.DAT", grid_text(cases));
    for (auto _ : state) {
        // With the review of the data file, as both front ends run.
        const RunEnd end = test::run_quietly(dir.path(), dir / "PNA.DAT", true, [](Run& run) {
            run.review_entries = prep::review_data_file;
            run.explain_read_error = prep::explain_read_error;
        });
        if (end.reason != RunEnd::Reason::Normal) {
            state.SkipWithError(("the run did not end normally: " + end.diagnostic).c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["report_bytes"] =
        static_cast<double>(std::filesystem::file_size(dir / "出力結果.txt", ec));
    state.SetLabel("182 nodes, " + std::to_string(cases) + (cases == 1 ? " case" : " cases"));
}
BENCHMARK(BM_InProcessRun)->Arg(20)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
