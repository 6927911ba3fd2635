// The flow accumulation: sums the node demands from the ends of the network
// into the sections, towards the source (node 1), splitting a node's total by
// fixed shares where several sections arrive at it.
#include "solver/flow_accumulation.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/location.h"
#include "model/run.h"
#include "solver/loop_incidence.h"

namespace pna {

void apply_zero_floor(Run& run) {
    Tables& d = run.tables;
    const int N = d.network.nodes();
    for (int n = 1; n <= N; ++n)
        if (d.case_state.node_demand(n) == 0) d.case_state.node_demand(n) = 1e-12f;
}

// zero_slot_flows: zero the leaving and arriving flows of every node.
void zero_slot_flows(Run& run) {
    Tables& d = run.tables;
    const int N = d.network.nodes();
    for (int n = 1; n <= N; ++n) {
        const int outs = slot_count(d, d.network.link_out_count(n), n, "出る管路");
        const int ins = slot_count(d, d.network.link_in_count(n), n, "入る管路");
        for (int j = 1; j <= outs; ++j) d.case_state.out_flow(n, j) = 0;
        for (int m = 1; m <= ins; ++m) d.case_state.in_flow(n, m) = 0;
    }
}

// accumulate_from_zero: the accumulation of the current node demands from a zero total.
void accumulate_from_zero(Run& run) {
    run.tables.case_state.total_demand = 0;
    accumulate_flows(run);
}

namespace {

// Stores a value and notes whether the stored bits changed.
inline void store(float& dst, double value, bool& changed) {
    const float v = static_cast<float>(value);
    if (std::bit_cast<uint32_t>(v) != std::bit_cast<uint32_t>(dst)) changed = true;
    dst = v;
}

// Whether the pipe counts of a node (出, 入) have a row in the rule table.
bool has_rule(int outs, int ins) {
    switch (outs) {
        case 0:
            return ins >= 1 && ins <= 3;
        case 1:
            return ins >= 1 && ins <= 3;
        case 2:
            return ins == 1 || ins == 2;
        case 3:
            return ins == 1;
        default:
            return false;
    }
}

std::string progress_line(const Tables& d, int n) {
    std::string s =
        "計算回数 =" + fmt_right("##0"_mask, d.case_state.sweep_count) + "    TOTAL Q =";
    if (d.control.flow_mode == 1) {
        s += fmt_right("#####0.#0"_mask, d.case_state.total_demand * 1000) + "    節点 " +
             pad_right(6, d.loops.node_name(n)) + "の流出量 = " +
             fmt_right("######0.#0"_mask,
                       static_cast<float>(d.case_state.node_through_flow(n) * 1000.0));
    } else if (d.case_state.accumulation_unit == 1) {
        s += fmt_right("#####0.0"_mask, d.case_state.total_demand) + "    節点 " +
             pad_right(6, d.loops.node_name(n)) +
             "の人員 =   " + fmt_right("####0.0"_mask, d.case_state.node_through_flow(n));
    } else {
        s += fmt_right("#####0.#0"_mask, d.case_state.total_demand) + "    節点 " +
             pad_right(6, d.loops.node_name(n)) +
             "の流出量 = " + fmt_right("####0.#0"_mask, d.case_state.node_through_flow(n));
    }
    return s;
}

std::string node_text(const Tables& d, int n) {
    return describe(Location::of_node(n, d.loops.node_name(n)));
}

}  // namespace

// accumulate_flows: the flow accumulation.
void accumulate_flows(Run& run) {
    Tables& d = run.tables;
    const int N = d.network.nodes();

    // Slot counts and, for every arriving slot, the leaving slots (within the
    // leaving counts) that carry its section.
    std::vector<int> outs(static_cast<size_t>(N) + 1), ins(static_cast<size_t>(N) + 1);
    std::vector<const std::vector<NetworkIndex::Slot>*> leaving(4 * (static_cast<size_t>(N) + 1));
    for (int n = 1; n <= N; ++n) {
        outs[static_cast<size_t>(n)] = slot_count(d, d.network.link_out_count(n), n, "出る管路");
        ins[static_cast<size_t>(n)] = slot_count(d, d.network.link_in_count(n), n, "入る管路");
        for (int m = 1; m <= ins[static_cast<size_t>(n)]; ++m)
            leaving[4 * static_cast<size_t>(n) + static_cast<size_t>(m)] =
                &d.loops.index.leaving(d.loops.arriving_section(n, m));
    }
    auto leaving_of = [&](int n, int m) -> const std::vector<NetworkIndex::Slot>& {
        return *leaving[4 * static_cast<size_t>(n) + static_cast<size_t>(m)];
    };
    // A node whose counts are exactly a row of the table (counts held as reals).
    auto rule_counts = [&](int n) {
        return d.network.link_out_count(n) == static_cast<float>(outs[static_cast<size_t>(n)]) &&
               d.network.link_in_count(n) == static_cast<float>(ins[static_cast<size_t>(n)]) &&
               has_rule(outs[static_cast<size_t>(n)], ins[static_cast<size_t>(n)]);
    };

    for (int n = 1; n <= N; ++n) d.case_state.total_demand += d.case_state.node_demand(n);
    d.case_state.sweep_count = 0;
    if (N < 1) return;  // no node, no source: nothing to carry
    d.case_state.node_through_flow(1) = 1e-4f;

    std::vector<char> ruled(static_cast<size_t>(N) + 1);
    // Whether a node other than the source that has a rule has not yet passed
    // its flow on (a node without one ends in the checks below).
    // Node 1 starts at 1e-4, so a total of that order or below (or a negative
    // one, where secondary sources exceed the demand) would stop the sweeps
    // before they carry anything.
    bool swept = false;
    auto flow_missing = [&]() {
        if (!swept) return true;
        for (int n = 2; n <= N; ++n)
            if (!ruled[static_cast<size_t>(n)] && rule_counts(n)) return true;
        return false;
    };
    // Sweeps from the last node to the first until node 1 receives the total
    // and every node has passed its flow on.
    while (static_cast<float>(d.case_state.total_demand - 1e-5) >
               d.case_state.node_through_flow(1) ||
           flow_missing()) {
        swept = true;
        bool changed = false;
        for (int n = N; n >= 1; --n) {
            const int o = outs[static_cast<size_t>(n)];
            const int i = ins[static_cast<size_t>(n)];
            const double dem = d.case_state.node_demand(n);
            float& i1 = d.case_state.in_flow(n, 1);
            const float o1 = d.case_state.out_flow(n, 1), o2 = d.case_state.out_flow(n, 2),
                        o3 = d.case_state.out_flow(n, 3);
            auto known = [](float v) { return std::fabs(v) > 0; };
            bool applied = true;
            if (!rule_counts(n)) {
                applied = false;
            } else if (o == 0) {
                if (i == 1) {
                    store(i1, dem, changed);
                } else if (i == 2) {
                    store(i1, dem / 2, changed);
                    store(d.case_state.in_flow(n, 2), i1, changed);
                } else {
                    store(i1, 0.3 * dem, changed);
                    store(d.case_state.in_flow(n, 2), i1, changed);
                    store(d.case_state.in_flow(n, 3), dem - 2.0 * i1, changed);
                }
            } else if (o == 1 && known(o1)) {
                const double t = dem + o1;
                if (i == 1) {
                    store(i1, t, changed);
                } else if (i == 2) {
                    store(i1, t / 2, changed);
                    store(d.case_state.in_flow(n, 2), i1, changed);
                } else {
                    store(i1, 0.3 * t, changed);
                    store(d.case_state.in_flow(n, 2), i1, changed);
                    store(d.case_state.in_flow(n, 3), dem + o1 - 2.0 * i1, changed);
                }
            } else if (o == 2 && known(o1) && known(o2)) {
                const double t = dem + o1 + o2;
                if (i == 1) {
                    store(i1, t, changed);
                } else {
                    store(i1, t / 2, changed);
                    store(d.case_state.in_flow(n, 2), i1, changed);
                }
            } else if (o == 3 && known(o1) && known(o2) && known(o3)) {
                store(i1, dem + o1 + o2 + o3, changed);
            } else {
                applied = false;
            }
            ruled[static_cast<size_t>(n)] = applied;
            // Hand the arriving flows to the leaving slots of the same sections.
            for (int m = 1; m <= i; ++m) {
                for (const NetworkIndex::Slot& p : leaving_of(n, m))
                    store(d.case_state.out_flow(p.node, p.slot), d.case_state.in_flow(n, m),
                          changed);
            }
            store(d.case_state.node_through_flow(n),
                  static_cast<double>(d.case_state.out_flow(n, 1)) + d.case_state.out_flow(n, 2) +
                      d.case_state.out_flow(n, 3),
                  changed);
            if (n == N) d.case_state.sweep_count += 1;
            if (d.control.progress_detail != 0) run.out.put_progress(progress_line(d, n));
        }
        if (changed) {
            if (d.case_state.sweep_count > static_cast<float>(N) + 1)
                throw std::runtime_error("流量の累加が " + plain_text(d.case_state.sweep_count) +
                                         " 回で終わりません (下流から水源へ流れが循環しています)");
            continue;
        }

        // The sweep repeated the values of the one before: the state is final.
        // Accept it when every node has passed its total on and node 1 falls
        // short of the total only by the rounding of the 32-bit sums.
        for (int n = 2; n <= N; ++n) {
            if (ruled[static_cast<size_t>(n)]) continue;
            if (!rule_counts(n))
                throw std::runtime_error(node_text(d, n) + " の管路数 (出 " +
                                         plain_text(d.network.link_out_count(n)) + ", 入 " +
                                         plain_text(d.network.link_in_count(n)) +
                                         ") には流量の配分規則がないため、流量を累加できません");
        }
        for (int n = 2; n <= N; ++n) {
            if (ruled[static_cast<size_t>(n)]) continue;
            int j = 1;
            while (j < outs[static_cast<size_t>(n)] && std::fabs(d.case_state.out_flow(n, j)) > 0)
                ++j;
            throw std::runtime_error(node_text(d, n) + " から後続点 " + d.network.link_succ(n, j) +
                                     " への管路に流量が届かないため、流量を累加できません");
        }
        double carried = 0;  // every arriving flow, the scale of the 32-bit roundings
        for (int n = 1; n <= N; ++n) {
            for (int m = 1; m <= ins[static_cast<size_t>(n)]; ++m) {
                carried += std::fabs(d.case_state.in_flow(n, m));
                if (d.case_state.in_flow(n, m) != 0 && leaving_of(n, m).empty())
                    throw std::runtime_error(
                        node_text(d, n) + " に到着する " + std::to_string(m) +
                        " 番目の管路 (区間番号 " + plain_text(d.loops.in_sec_no(n, m)) +
                        ") はどの節点からも出ていないため、流量 " +
                        plain_text(d.case_state.in_flow(n, m)) + " を水源へ送れません");
            }
        }
        if (std::fabs(d.case_state.node_demand(1)) > 1e-5f)
            throw std::runtime_error("水源の " + node_text(d, 1) + " に需要 " +
                                     plain_text(d.case_state.node_demand(1)) +
                                     " があるため、流量を累加できません (水源には送られません)");
        const double shortfall =
            static_cast<double>(static_cast<float>(d.case_state.total_demand - 1e-5)) -
            d.case_state.node_through_flow(1);
        // Each stored sum is within half a unit in the last place (2^-24 of its
        // size) of its exact value; four such roundings per arriving flow bound
        // what the 32-bit sums can lose against the 64-bit total.
        const double rounding =
            std::ldexp(carried + std::fabs(d.case_state.node_through_flow(1)), -22);
        if (shortfall > rounding)
            throw std::runtime_error("水源の " + node_text(d, 1) + " に届く流量 " +
                                     plain_text(d.case_state.node_through_flow(1)) +
                                     " が需要の合計 " + plain_text(d.case_state.total_demand) +
                                     " に足りないため、流量を累加できません");
        break;
    }
}

}  // namespace pna
