// What a user waits for: the command-line program run as a whole process on a
// data file (start, reading, every case, every report written to the file), on
// the 182-node grid (156 loops, 337 pipes) with 20 cases and with one case; and
// the same 20 cases run inside this process, without the process start.
//
// Measured on a 2-core machine kept at a load average of about 12 by other
// builds (medians of whole processes, before and after the report output was
// buffered, the formatter made allocation-free and Qt left out of the command
// line): 20 cases 2.8-3.5 s wall / 0.43 s CPU before, 1.0-1.1 s / 0.13 s after;
// one case 492 ms / 70 ms before, 168 ms / 10 ms after.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/driver.h"
#include "model/run.h"
#include "support/cli_runner.h"
#include "support/grid_network.h"
#include "support/scripted_console.h"

namespace {

using namespace pna;

std::string grid_text(int cases) {
    return test::data_file_text(test::with_cases(test::grid_project(13, 14), cases));
}

void BM_CommandLineRun(benchmark::State& state) {
    const int cases = static_cast<int>(state.range(0));
    test::TempDir dir;
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << grid_text(cases);
    for (auto _ : state) {
        const test::CliOutcome r = test::run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
        if (r.status != 0) {
            state.SkipWithError(("the run ended with " + r.how).c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["report_bytes"] =
        static_cast<double>(std::filesystem::file_size(dir / "出力結果.txt", ec));
    state.SetLabel("182 nodes, " + std::to_string(cases) + (cases == 1 ? " case" : " cases"));
}
BENCHMARK(BM_CommandLineRun)->Arg(20)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << grid_text(20);
    for (auto _ : state) {
        if (!keep_side_file) {
            state.PauseTiming();
            std::filesystem::remove(dir / "PNA.DAT.xy");
            state.ResumeTiming();
        }
        const test::CliOutcome r =
            test::run_cli_in(dir.path(), {"--yes", "--drawing", "d.pdf", "PNA.DAT"});
        if (r.status != 0) {
            state.SkipWithError(("the run ended with " + r.how).c_str());
            break;
        }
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
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << grid_text(cases);
    for (auto _ : state) {
        test::QuietConsole console;
        Run run(console);
        run.tables.data_path = (dir / "PNA.DAT").string();
        run.out.set_workdir(dir.path());
        run.clock = [] { return std::string("00:00:00"); };
        const RunEnd end = execute_run(run);
        if (end.reason != RunEnd::Reason::Normal) {
            state.SkipWithError(("the run did not end normally: " + end.diagnostic).c_str());
            break;
        }
    }
    state.SetLabel("182 nodes, " + std::to_string(cases) + (cases == 1 ? " case" : " cases"));
}
BENCHMARK(BM_InProcessRun)->Arg(20)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
