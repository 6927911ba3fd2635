// Time of a whole run on the largest network the data file can describe (400
// nodes, 498 pipes, 99 loops and 10 open routes in 894 loop-list fields, 20
// cases, a sizing pass sizing 8 pipes and a final pass, every report and the
// input echo), and
// of its reading alone; the difference is the calculation and its reports.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/driver.h"
#include "io/report_file.h"
#include "model/run.h"
#include "support/scripted_console.h"
#include "validation/largest_network.h"

namespace {

using namespace pna;

using test::QuietConsole;

void run_largest(benchmark::State& state, bool calculate) {
    test::TempDir dir;
    std::ofstream(dir / "PNA.DAT", std::ios::binary)
        << test::data_file_text(test::largest_project());
    for (auto _ : state) {
        QuietConsole console;
        Run run(console);
        run.tables.data_path = (dir / "PNA.DAT").string();
        run.out.set_workdir(dir.path());
        run.clock = [] { return std::string("00:00:00"); };
        run.calculate = calculate;
        const RunEnd end = execute_run(run);
        if (end.reason != RunEnd::Reason::Normal) {
            state.SkipWithError("the run did not end normally");
            break;
        }
    }
}

void BM_LargestNetworkWholeRun(benchmark::State& state) {
    run_largest(state, true);
}
BENCHMARK(BM_LargestNetworkWholeRun)->Unit(benchmark::kMillisecond);

void BM_LargestNetworkReadingOnly(benchmark::State& state) {
    run_largest(state, false);
}
BENCHMARK(BM_LargestNetworkReadingOnly)->Unit(benchmark::kMillisecond);

}  // namespace
