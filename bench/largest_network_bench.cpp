// Time of a whole run on the largest network the data file can describe (400
// nodes, 498 pipes, 99 loops and 10 open routes in 894 loop-list fields, 20
// cases, a sizing pass sizing 8 pipes and a final pass, every report and the
// input echo), and
// of its reading alone; the difference is the calculation and its reports.
#include <benchmark/benchmark.h>

#include "model/run.h"
#include "support/files.h"
#include "support/runner.h"
#include "support/sample_projects.h"

namespace {

using namespace pna;

void run_largest(benchmark::State& state, bool calculate) {
    test::TempDir dir;
    dir.write("PNA.DAT", test::data_file_text(test::largest_project()));
    for (auto _ : state) {
        const RunEnd end = test::run_quietly(dir.path(), dir / "PNA.DAT", calculate);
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
