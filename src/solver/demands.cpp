// Water-supply demands of one case: given node flows, or the population served
// turned into daily supplies with the unit supply and the hourly peak ratios,
// with the fire-hydrant and miscellaneous supplies, and the case totals.
#include "solver/demands.h"

#include <cmath>
#include <utility>

#include "model/project_rules.h"
#include "model/run.h"
#include "solver/flow_accumulation.h"
#include "solver/loop_incidence.h"

namespace pna {

namespace {

// The first leaving slot (record order, slots up to the leaving count) that
// carries the section arriving at slot m of node n; nullptr when none does.
const NetworkIndex::Slot* first_leaving(const Tables& d, int n, int m) {
    const auto& slots = d.loops.index.leaving(d.loops.arriving_section(n, m));
    return slots.empty() ? nullptr : &slots.front();
}

// Calls f(n, m) for every arriving slot m of every node n.
template <class F>
void for_arriving(const Tables& d, F f) {
    const int N = d.network.nodes();
    for (int n = 1; n <= N; ++n) {
        const int ins = slot_count(d, d.network.link_in_count(n), n, "入る管路");
        for (int m = 1; m <= ins; ++m) f(n, m);
    }
}

// Sets every node demand by f(n), applies the zero floor, zeroes the flows and
// accumulates.
template <class F>
void accumulate(Run& run, F f) {
    Tables& d = run.tables;
    const int N = d.network.nodes();
    for (int n = 1; n <= N; ++n) d.case_state.node_demand(n) = f(n);
    apply_zero_floor(run);
    zero_slot_flows(run);
    accumulate_from_zero(run);
}

}  // namespace

// The water-supply demand step of the case (every project kind but 2).
void water_supply_demands(Run& run) {
    Tables& d = run.tables;
    const int N = d.network.nodes();
    const int M = d.control.misc_kind_count;

    for (auto* t :
         {&d.case_state.in_peak_ratio, &d.case_state.out_peak_ratio, &d.case_state.in_population,
          &d.case_state.out_population, &d.case_state.in_normal_supply,
          &d.case_state.in_fire_supply, &d.case_state.out_fire_supply, &d.case_state.in_misc_supply,
          &d.case_state.out_misc_supply})
        t->clear();
    d.case_state.misc_count_cum.clear();
    d.case_state.misc_supply_cum.clear();

    // Given flows in m3/s, or the persons of every node.
    d.case_state.accumulation_unit = 1;
    accumulate(run, [&](int n) {
        if (d.control.flow_mode == 1)
            return static_cast<float>(static_cast<double>(d.network.node_case_flow(n, d.case_no)) /
                                      1000.0);
        return static_cast<float>(static_cast<double>(d.network.node_present(n)) +
                                  d.network.node_future(n));
    });
    if (d.control.flow_mode == 1) return;

    // Peak ratios; the earliest loop that contains a section decides.
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        const int cnt = d.loops.secs(l);
        for (int k = 1; k <= cnt; ++k) {
            if (d.loops.index.owner(l, k).loop != 0) continue;
            const auto& arriving = d.loops.index.arriving(d.loops.section_no(l, k));
            if (arriving.empty()) continue;
            const auto [node, slot] = arriving.front();
            float& ratio = d.case_state.in_peak_ratio(node, slot);
            if (d.case_no >= 2) {
                ratio = 1;
            } else if (d.loops.open_route(l) == 0) {
                ratio = d.params.max_peak_ratio;
            } else {
                const float persons = std::fabs(d.case_state.in_flow(node, slot));
                for (int row = d.params.peak_table_rows; row >= 1; --row) {
                    if (d.params.peak_table_pop(row) <= persons) {
                        ratio = d.params.peak_table_ratio(row);
                        break;
                    }
                }
            }
        }
    }

    // Daily supply of every section, m3/day to 0.01.
    for_arriving(d, [&](int n, int m) {
        d.case_state.in_population(n, m) = d.case_state.in_flow(n, m);
        d.case_state.in_flow(n, m) = static_cast<float>(
            section_daily_supply(d.case_state.in_population(n, m), d.params.unit_supply,
                                 d.case_state.in_peak_ratio(n, m)));
    });

    // The leaving slots take the supply, persons and ratio of the section.
    for_arriving(d, [&](int n, int m) {
        const NetworkIndex::Slot* first = first_leaving(d, n, m);
        if (!first) return;
        const auto [r, s] = *first;
        d.case_state.out_flow(r, s) = d.case_state.in_flow(n, m);
        d.case_state.out_population(r, s) = d.case_state.in_population(n, m);
        d.case_state.out_peak_ratio(r, s) = d.case_state.in_peak_ratio(n, m);
    });

    // Supply of the source and of the nodes with a negative population.
    d.case_state.source_supply = 0;
    const int outs1 = N >= 1 ? slot_count(d, d.network.link_out_count(1), 1, "出る管路") : 0;
    for (int s = 1; s <= outs1; ++s)
        d.case_state.source_supply = static_cast<float>(
            static_cast<double>(d.case_state.source_supply) + d.case_state.out_flow(1, s));
    d.case_state.negative_node_supply = 0;
    for_arriving(d, [&](int n, int m) {
        if (d.network.node_present(n) < 0)
            d.case_state.negative_node_supply =
                static_cast<float>(static_cast<double>(d.case_state.negative_node_supply) +
                                   std::fabs(d.case_state.in_flow(n, m)));
    });
    d.case_state.total_supply = static_cast<float>(static_cast<double>(d.case_state.source_supply) +
                                                   d.case_state.negative_node_supply);

    for_arriving(d, [&](int n, int m) {
        d.case_state.in_normal_supply(n, m) = d.case_state.in_flow(n, m);
        d.case_state.in_flow(n, m) = 0;
    });
    d.case_state.accumulation_unit = 2;

    // Fire supply: the hydrants of the case's nodes and of the nodes with a
    // negative population.
    if (d.case_no >= 2) {
        accumulate(run, [&](int n) { return hydrant_draw(d.network, n, d.case_no); });
        for_arriving(d, [&](int n, int m) {
            d.case_state.in_fire_supply(n, m) = d.case_state.in_flow(n, m);
        });
    }

    // Miscellaneous supply.
    if (M != 0) {
        accumulate(run, [&](int n) { return d.network.node_misc(n); });
        for_arriving(d, [&](int n, int m) {
            d.case_state.in_misc_supply(n, m) = d.case_state.in_flow(n, m);
        });
    }

    for_arriving(d, [&](int n, int m) {
        const NetworkIndex::Slot* first = first_leaving(d, n, m);
        if (!first) return;
        const auto [r, s] = *first;
        d.case_state.out_fire_supply(r, s) = d.case_state.in_fire_supply(n, m);
        d.case_state.out_misc_supply(r, s) = d.case_state.in_misc_supply(n, m);
    });

    // Starting flows in m3/s, to 1e-6.
    for_arriving(d, [&](int n, int m) {
        const double day = static_cast<double>(d.case_state.in_normal_supply(n, m)) +
                           d.case_state.in_fire_supply(n, m) + d.case_state.in_misc_supply(n, m);
        d.case_state.in_flow(n, m) = static_cast<float>(round_half_up(day / 86400.0, 6));
    });

    sum_case_population(run);
}

// sum_case_population: running totals of the miscellaneous supply and the population
// totals of the case.
void sum_case_population(Run& run) {
    Tables& d = run.tables;
    const int N = d.network.nodes();
    const int M = d.control.misc_kind_count;
    for (int n = 1; n <= N; ++n) {
        if (M != 0) {
            for (int k = 1; k <= M; ++k) {
                if (d.network.misc_qty(n, k) < 0) d.network.misc_qty(n, k) = 1e-5f;
                d.case_state.misc_count_cum(n, k) =
                    static_cast<float>(static_cast<double>(d.case_state.misc_count_cum(n - 1, k)) +
                                       d.network.misc_qty(n, k));
                if (d.network.misc_supply(n, k) < 0) d.network.misc_supply(n, k) = 1e-5f;
                d.case_state.misc_supply_cum(n, k) =
                    static_cast<float>(static_cast<double>(d.case_state.misc_supply_cum(n - 1, k)) +
                                       d.network.misc_supply(n, k));
            }
        }
        if (d.network.node_present(n) > 0)
            d.case_state.total_present = static_cast<float>(
                static_cast<double>(d.case_state.total_present) + d.network.node_present(n));
        if (d.network.node_future(n) > 0)
            d.case_state.total_future = static_cast<float>(
                static_cast<double>(d.case_state.total_future) + d.network.node_future(n));
    }
    d.case_state.total_population = static_cast<float>(
        static_cast<double>(d.case_state.total_present) + d.case_state.total_future);
}

}  // namespace pna
