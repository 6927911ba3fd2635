// Agricultural demand of one case: the water-depth loss of each node's soil for
// the period the case stands for (ordinary period, puddling day, management),
// the miscellaneous supply and the secondary sources, then the accumulation.
#include "solver/agricultural_demand.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "io/location.h"
#include "model/project_rules.h"
#include "model/run.h"
#include "solver/flow_accumulation.h"

namespace pna {

namespace {

// Flow of a depth p (mm/day) over the node's area, divided by the sprinkling
// factor and rounded half up to 0.01 L/s, in m3/s.
double depth_flow(const Tables& d, int n, float depth, const char* what) {
    const double v = depth_flow_m3s(depth, d.network.node_present(n), d.params.sprinkling_factor);
    if (!std::isfinite(v))
        throw LocatedError(Location::of_node(n, d.loops.node_name(n)),
                           std::string(" の") + what + "の水量が計算できません (面積 " +
                               plain_text(d.network.node_present(n)) + " m2、散水係数 " +
                               plain_text(d.params.sprinkling_factor) + ")");
    return v;
}

}  // namespace

std::vector<std::pair<int, std::string>> secondary_source_warnings(const Tables& d) {
    std::vector<std::pair<int, std::string>> lines;
    if (d.control.kind() != ProjectKind::Agricultural) return lines;
    const int n = d.network.nodes();
    for (int k = 1; k <= d.params.secondary_count; ++k) {
        const std::string& node = d.params.secondary_node(k);
        int at = 0;
        for (int r = 1; r <= n && at == 0; ++r)
            if (d.loops.node_name(r) == node) at = r;
        if (at == 0) continue;
        std::string what;
        if (d.control.flow_mode != 1 && d.network.node_present(at) > 0)
            what = "面積 " + plain_text(d.network.node_present(at)) + " m2";
        if (d.control.misc_kind_count != 0 && d.network.node_misc(at) != 0)
            what += (what.empty() ? "" : "、") + std::string("雑給水 ") +
                    plain_text(d.network.node_misc(at)) + " m3/日";
        if (!what.empty())
            lines.push_back({k, "副水源の節点 " + node + " の需要 (" + what +
                                    ") は副水源の流入に置き換わり、流量には入りません "
                                    "(日別給水量表には載ります)"});
    }
    return lines;
}

// agricultural_demands: agricultural demands of the case and their accumulation.
void agricultural_demands(Run& run) {
    Tables& d = run.tables;
    const int N = d.network.nodes();
    const int c = d.case_no;

    for (Table<double>* t : {&d.case_state.puddling_demand, &d.case_state.management_demand,
                             &d.case_state.ordinary_demand, &d.case_state.misc_demand})
        t->clear();
    for (int n = 1; n <= N; ++n) d.case_state.node_demand(n) = 0;

    if (d.control.flow_mode == 1) {
        // Given flows, L/s to m3/s.
        for (int n = 1; n <= N; ++n)
            d.case_state.node_demand(n) =
                static_cast<float>(static_cast<double>(d.network.node_case_flow(n, c)) / 1000.0);
    } else {
        // Period demands by soil.
        for (int n = 1; n <= N; ++n) {
            for (int t = 1; t <= d.params.soil_count; ++t) {
                if (d.network.node_soil(n) != static_cast<float>(t)) continue;
                if (c == 1) {
                    d.case_state.node_demand(n) = static_cast<float>(
                        depth_flow(d, n, d.params.ordinary_depth(t), "普通期減水深"));
                    d.case_state.ordinary_demand(n) = d.case_state.node_demand(n);
                } else if (d.params.pipe_water_flag != 1 ||
                           static_cast<float>(c) > d.network.node_days(n)) {
                    d.case_state.node_demand(n) = static_cast<float>(
                        depth_flow(d, n, d.params.management_depth(t), "管理減水深"));
                    d.case_state.management_demand(n) = d.case_state.node_demand(n);
                }
            }
        }
        // Puddling day: the puddling depth replaces the management depth.
        if (c >= 2) {
            for (int n = 1; n <= N; ++n) {
                for (int t = 1; t <= d.params.soil_count; ++t) {
                    if (d.network.node_days(n) == static_cast<float>(c) &&
                        d.network.node_soil(n) == static_cast<float>(t)) {
                        d.case_state.node_demand(n) = static_cast<float>(
                            depth_flow(d, n, d.params.puddling_depth(t), "代かき減水深"));
                        d.case_state.puddling_demand(n) = d.case_state.node_demand(n);
                    }
                }
            }
        }
    }

    // Miscellaneous supply, m3/day to m3/s rounded half up to 1e-5.
    if (d.control.misc_kind_count != 0) {
        for (int n = 1; n <= N; ++n) {
            const double m = misc_supply_flow(d.network.node_misc(n));
            d.case_state.node_demand(n) = static_cast<float>(d.case_state.node_demand(n) + m);
            d.case_state.misc_demand(n) = m;
        }
    }

    // Secondary sources feed the network: a negative demand, the last
    // source naming the node deciding. Then the zero floor.
    for (int n = 1; n <= N; ++n) {
        if (d.params.secondary_count != 0) {
            for (int k = 1; k <= d.params.secondary_count; ++k)
                if (d.params.secondary_node(k) == d.loops.node_name(n))
                    d.case_state.node_demand(n) = static_cast<float>(
                        -static_cast<double>(d.params.secondary_flow(k, c)) / 1000.0);
        }
        if (d.case_state.node_demand(n) == 0) d.case_state.node_demand(n) = 1e-12f;
    }

    // The section flows start at 0: the case has just created them.
    d.case_state.accumulation_unit = 2;
    d.case_state.total_demand = 0;
    accumulate_flows(run);
}

}  // namespace pna
