// The design step on the two networks of the pipe-design literature, written
// as data files in tests/fixtures/design: the two-loop network (8 pipes, 14
// sizes, best known cost 419,000) and the Hanoi network (34 pipes, 6 sizes,
// best known cost about 6.081 million). Each benchmark designs once and
// reports the cost found, its gap to the best known cost, the calculations it
// took, and whether the published design passes under this program's own
// hydraulics (with its least margin).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "optimise/candidate_evaluator.h"
#include "optimise/diameter_design.h"
#include "prep/check/quiet_read.h"
#include "support/golden.h"

namespace {

using namespace pna;
using namespace pna::optimise;

struct Anchor {
    const char* file;
    double best_known;  // cost units
    // The published design: inches by pipe, the pipes named by their nodes.
    std::vector<std::pair<std::string, double>> published_in;
    double time_limit;    // s
    double max_pressure;  // MPa
};

// 30 m of head at least (0.2941995 MPa = 30.000 m); the Hanoi source at
// 100 m stands above the default greatest static pressure, so that limit is
// lifted to 1 MPa (101.972 m): the literature judges the dynamic heads only.
LimitOverrides limits_of(const Anchor& a) {
    LimitOverrides o;
    o.min_pressure = 0.2941995;
    o.max_pressure = a.max_pressure;
    return o;
}

// The published design, calculated: its cost, whether it passes, its margin.
void publish_check(benchmark::State& state, const Anchor& a) {
    const prep::QuietRead r = prep::read_quietly_file(test::fixture_file(a.file));
    const DesignNetwork net = design_network(prep::project_of(r), {}, {});
    CandidateEvaluator evaluator(net, resolve_limits(net.project.kind(), limits_of(a)));
    std::vector<int> choice(net.pipes.size(), -1);
    for (const auto& [name, inches] : a.published_in) {
        const auto i = find_pipe(net.pipes, name);
        if (!i) continue;
        const float mm = static_cast<float>(inches * 25.4);
        for (size_t j = 0; j < net.pipes[*i].choices.size(); ++j)
            if (net.pipes[*i].choices[j].diameter == mm) choice[*i] = static_cast<int>(j);
    }
    if (std::count(choice.begin(), choice.end(), -1) > 0) {
        state.SkipWithError("the published design does not fit the data file");
        return;
    }
    const Evaluation e = evaluator.evaluate(choice);
    state.counters["published_cost"] = e.cost;
    state.counters["published_passes"] = e.feasible ? 1 : 0;
    state.counters["published_margin_m"] = e.binding.margin;
}

void design(benchmark::State& state, const Anchor& a) {
    for (auto _ : state) {
        DesignRequest request;
        request.data_path = test::fixture_file(a.file);
        request.limits = limits_of(a);
        request.search.time_limit = a.time_limit;
        const DesignOutcome o = design_diameters(request, {}, nullptr);
        state.counters["cost"] = o.design.cost;
        state.counters["gap_pct"] = 100.0 * (o.design.cost - a.best_known) / a.best_known;
        state.counters["passes"] = o.design.feasible ? 1 : 0;
        state.counters["margin_m"] = o.design.binding.margin;
        state.counters["sizing_cost"] = o.sized.cost;
        state.counters["calculations"] = static_cast<double>(o.search.calculations);
        state.counters["search_s"] = o.search.seconds;
        state.counters["converged"] = o.search.end == SearchEnd::Converged ? 1 : 0;
    }
    publish_check(state, a);
}

// Alperovits and Shamir (1977); the best known design, 419,000.
const Anchor kTwoLoop{"design/two_loop.dat",
                      419000,
                      {{"1-2", 18},
                       {"2-3", 10},
                       {"2-4", 16},
                       {"4-5", 4},
                       {"4-6", 16},
                       {"6-7", 10},
                       {"3-5", 10},
                       {"5-7", 1}},
                      10,
                      0.74};

// Fujiwara and Khang (1990); best known about 6.081 million. The published
// design checked here is Savic and Walters' (1997), 6.073 million.
const Anchor kHanoi{
    "design/hanoi.dat",
    6081000,
    {{"1-2", 40},   {"2-3", 40},   {"3-4", 40},   {"4-5", 40},   {"5-6", 40},   {"6-7", 40},
     {"7-8", 40},   {"8-9", 40},   {"9-10", 40},  {"10-11", 30}, {"11-12", 24}, {"12-13", 24},
     {"10-14", 20}, {"14-15", 16}, {"15-16", 12}, {"17-16", 12}, {"18-17", 16}, {"19-18", 20},
     {"3-19", 20},  {"3-20", 40},  {"20-21", 20}, {"21-22", 12}, {"20-23", 40}, {"23-24", 30},
     {"24-25", 30}, {"26-25", 20}, {"27-26", 12}, {"16-27", 12}, {"23-28", 16}, {"28-29", 16},
     {"29-30", 12}, {"30-31", 12}, {"32-31", 16}, {"25-32", 20}},
    120,
    1.0};

void BM_DesignTwoLoop(benchmark::State& state) {
    design(state, kTwoLoop);
}
BENCHMARK(BM_DesignTwoLoop)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DesignHanoi(benchmark::State& state) {
    design(state, kHanoi);
}
BENCHMARK(BM_DesignHanoi)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
