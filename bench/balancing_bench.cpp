// Time of one balancing pass and of a whole case on grids of about 50, 100,
// 200 and 320 nodes (the 324-node grid meshes its upper 8 rows and has 442
// pipes, within the 500 sections the diameter study holds and the 1000 fields
// of the loop list; the rows below hang from it as chains).
#include <benchmark/benchmark.h>

#include <exception>
#include <vector>

#include "engine/case_loop.h"
#include "model/run.h"
#include "solver/demands.h"
#include "solver/loop_balancing.h"
#include "solver/loop_incidence.h"
#include "solver/pipe_types.h"
#include "support/grid_network.h"
#include "support/scripted_console.h"

namespace {

using namespace pna;

using test::QuietConsole;

struct Grid {
    int rows, cols, mesh_rows;
};
const Grid kGrids[] = {{7, 7, 0}, {10, 10, 0}, {13, 14, 0}, {18, 18, 8}};

struct Loaded {
    QuietConsole console;
    Run run{console};
    explicit Loaded(const Grid& g) {
        test::GridOptions o;
        o.mesh_rows = g.mesh_rows;
        test::load_project(run, test::grid_project(g.rows, g.cols, o));
        build_loop_incidence(run);
        run.tables.case_no = 1;
    }
};

void label(benchmark::State& state, const Loaded& l) {
    state.SetLabel(std::to_string(static_cast<int>(l.run.tables.network.node_count)) + " nodes, " +
                   std::to_string(l.run.tables.loops.loop_count) + " loops, " +
                   std::to_string(static_cast<int>(l.run.tables.network.section_count)) + " pipes");
}

// One balancing from the starting flows; the time per pass is the counter.
void BM_BalancingPass(benchmark::State& state) {
    Loaded l(kGrids[state.range(0)]);
    Tables& d = l.run.tables;
    d.begin_case();
    water_supply_demands(l.run);
    set_up_loop_flows(l.run);
    assign_pipe_types(l.run);
    std::vector<double> start;
    for (int i = 0; i <= d.loops.loop_count; ++i)
        for (int k = 0; k <= d.loops.max_secs(); ++k) start.push_back(d.case_state.loop_flow(i, k));
    double passes = 0;
    for (auto _ : state) {
        size_t p = 0;
        for (int i = 0; i <= d.loops.loop_count; ++i)
            for (int k = 0; k <= d.loops.max_secs(); ++k) d.case_state.loop_flow(i, k) = start[p++];
        d.case_state.correction_count = 0;
        balance_loops(l.run);
        passes += d.case_state.correction_count;
    }
    state.counters["passes"] = d.case_state.correction_count;
    state.counters["time_per_pass"] =
        benchmark::Counter(passes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    label(state, l);
}
BENCHMARK(BM_BalancingPass)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A whole case: demands, accumulation, set-up, types, balancing and the stages
// after it.
void BM_WholeCase(benchmark::State& state) {
    Loaded l(kGrids[state.range(0)]);
    for (auto _ : state) {
        try {
            run_cases(l.run);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        } catch (const RunEnd& e) {
            state.SkipWithError(("the case ended the run: " + e.diagnostic).c_str());
            break;
        }
    }
    label(state, l);
}
BENCHMARK(BM_WholeCase)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
