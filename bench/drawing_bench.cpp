// The automatic layout of the drawing on the networks of the run benchmarks:
// the 13 x 14 grid of the drawing benchmark (182 nodes, 337 pipes) and the
// grid of the other run benchmarks, with lengths spread over 60-250 m. The
// counters give how well the layout keeps the pipe lengths (share of pipes
// drawn 0.7-1.4 times as long as they are, the extreme ratios) and its
// crossings. bench/README.md holds the figures.
#include <benchmark/benchmark.h>

#include "drawing/layout.h"
#include "support/sample_projects.h"

namespace {

using namespace pna;

drawing::LayoutNetwork network_of(const Project& p) {
    drawing::LayoutNetwork net;
    for (const NetRecord& r : p.records) net.nodes.push_back(r.node);
    for (const NetRecord& r : p.records)
        for (size_t k = 0; k < r.succ.size(); ++k)
            if (!r.succ[k].empty()) net.pipes.push_back({r.node, r.succ[k], r.length[k].value});
    return net;
}

void BM_AutomaticLayout(benchmark::State& state) {
    const Project p =
        state.range(0) == 0 ? test::grid_project(13, 14) : test::bench_grid_project(1);
    const drawing::LayoutNetwork net = network_of(p);
    drawing::Positions at;
    for (auto _ : state) at = drawing::automatic_layout(net);
    const drawing::LayoutFigures f = drawing::layout_figures(net, at, 0);
    state.counters["pipes"] = f.pipes;
    state.counters["kept_pct"] = 100 * f.kept;
    state.counters["least_ratio"] = f.least;
    state.counters["most_ratio"] = f.most;
    state.counters["crossings"] = f.crossings;
    state.SetLabel(state.range(0) == 0 ? "13x14 grid of the drawing benchmark"
                                       : "13x14 grid, lengths 60-250 m");
}
BENCHMARK(BM_AutomaticLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
