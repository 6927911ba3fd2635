// Time of a whole run on the 182-node grid (13 x 14, every cell a loop) with
// 20 cases and the full hydraulic report, plain and with the results workbook,
// the CSV tables and the pressure check: the outputs are to cost at most half
// a plain run again.
//
// Measured (RelWithDebInfo, 2 cores shared with other builds at a load of about
// 11, CPU time, medians of 3 repetitions, three alternating runs of the program
// before and after, the median of those):
//                                      before    after
//   plain run                           66 ms    48 ms
//   with the CSV tables and the check  158 ms   108 ms  (2.2 x the plain run)
//   with the workbook and the CSVs     663 ms   596 ms  (12 x)
// The CSVs miss the limit by the results kept per case and their rounding
// (record_*, as_printed) and the number text. The workbook misses it inside
// the xlsx library: its zip compression (a fixed level) alone takes about 2.7
// times a plain run, and its cell-by-cell XML printing about 2.5 times.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/driver.h"
#include "model/run.h"
#include "results/results_outputs.h"
#include "support/grid_network.h"
#include "support/scripted_console.h"

namespace {

using namespace pna;

enum class Outputs { None, Csv, Both };

void run_grid(benchmark::State& state, Outputs outputs) {
    test::TempDir dir;
    test::Project p = test::grid_project(13, 14);
    p.case_count = 20;
    p.print_selection = 3;  // node and pipe tables and the route listing
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << test::data_file_text(p);
    ResultsRequest request;
    if (outputs == Outputs::Both) request.xlsx = dir / "results.xlsx";
    if (outputs != Outputs::None) request.csv_dir = dir / "csv";
    for (auto _ : state) {
        test::QuietConsole console;
        Run run(console);
        run.tables.data_path = (dir / "PNA.DAT").string();
        run.out.set_workdir(dir.path());
        run.clock = [] { return std::string("00:00:00"); };
        attach_results_outputs(run, request);
        if (execute_run(run).reason != RunEnd::Reason::Normal) {
            state.SkipWithError("the run did not end normally");
            break;
        }
    }
}

void BM_GridRunPlain(benchmark::State& state) {
    run_grid(state, Outputs::None);
}
BENCHMARK(BM_GridRunPlain)->Unit(benchmark::kMillisecond);

void BM_GridRunWithResultsOutputs(benchmark::State& state) {
    run_grid(state, Outputs::Both);
}
BENCHMARK(BM_GridRunWithResultsOutputs)->Unit(benchmark::kMillisecond);

void BM_GridRunWithCsvOnly(benchmark::State& state) {
    run_grid(state, Outputs::Csv);
}
BENCHMARK(BM_GridRunWithCsvOnly)->Unit(benchmark::kMillisecond);

}  // namespace
