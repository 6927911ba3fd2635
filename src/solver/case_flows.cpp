/*
 * Computes the flows of one case: a fresh case state, valve flags when pressure-adjustment nodes
 * exist, the agricultural or water-supply demands, the loop flow set-up, then diameter sizing in
 * the sizing pass or pipe types alone in the final pass, and the balancing last.
 */
#include "solver/case_flows.h"

#include "model/project_rules.h"
#include "model/run.h"
#include "solver/agricultural_demand.h"
#include "solver/demands.h"
#include "solver/diameter_sizing.h"
#include "solver/loop_balancing.h"
#include "solver/pipe_types.h"

namespace pna {

// Marks the loop sections whose downstream node, in the direction of the
// network records, is a pressure-adjustment node.
void set_valve_flags(Tables& d) {
    for (int a = 1; a <= d.control.adjust_count; ++a) {
        const std::string& node = d.devices.adjust_node(a);
        for (int l = 1; l <= d.loops.loop_count; ++l) {
            const int cnt = d.loops.secs(l);
            for (int k = 1; k <= cnt; ++k) {
                // A section leads into the node when its record direction is 0 and the node is its
                // end, or its direction is 1 and the node is its start.
                if ((d.loops.loop_to(l, k) == node && d.loops.loop_dir(l, k) == 0) ||
                    (d.loops.loop_from(l, k) == node && d.loops.loop_dir(l, k) == 1))
                    d.case_state.loop_valve_flag(l, k) = 1;
            }
        }
    }
}

void solve_case_flows(Run& run) {
    Tables& d = run.tables;
    d.begin_case();
    if (d.control.adjust_count != 0) set_valve_flags(d);
    if (d.control.kind() == ProjectKind::Agricultural) {
        agricultural_demands(run);
    } else {
        water_supply_demands(run);
    }
    set_up_loop_flows(run);
    // The final pass keeps the diameters already on the sections and only assigns pipe types.
    if (d.pass() == Pass::Final) {
        assign_pipe_types(run);
    } else {
        size_diameters(run);
        if (records_have_type_columns(d.control)) assign_pipe_types(run);
    }
    d.case_state.loop_gradient.discard();
    d.case_state.out_flow.discard();
    d.case_state.in_flow.discard();
    balance_loops(run);
}

}  // namespace pna
