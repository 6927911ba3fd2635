/*
 * Sizes the per-case tables at the start of a case and releases them at its end. The loop tables
 * are L rows by S columns, one row per loop and one column per section of the longest loop. The
 * node tables have one row per node.
 */
#include "model/case_arrays.h"

#include "model/tables.h"

namespace pna {

void create_case_arrays(Tables& d) {
    const int N = ix(d.network.node_count);
    const int L = d.loops.loop_count;
    const int S = ix(d.loops.max_loop_secs);
    d.case_state.loop_head_loss.dim(L, S);
    d.case_state.loop_valve_flag.dim(L, S);
    d.case_state.node_demand.dim(N);
    // Each node gets three columns of outgoing flow and three of incoming flow.
    d.case_state.out_flow.dim(N, 3);
    d.case_state.in_flow.dim(N, 3);
    d.case_state.node_through_flow.dim(N);
    d.case_state.loop_c.dim(L, S);
    d.case_state.sec_velocity.dim(L, S);
    d.case_state.sec_gradient.dim(L, S);
}

void discard_case_arrays(Tables& d) {
    d.case_state.loop_head_loss.discard();
    d.case_state.loop_valve_flag.discard();
    d.case_state.node_demand.discard();
    d.case_state.out_flow.discard();
    d.case_state.in_flow.discard();
    d.case_state.node_through_flow.discard();
    d.case_state.loop_c.discard();
    d.case_state.loop_flow.discard();
    d.case_state.loop_gradient.discard();
    d.case_state.sec_velocity.discard();
    d.case_state.sec_gradient.discard();
    // The start, end and adjustment tables are released together through a list of pointers, one
    // discard call each.
    for (auto* t :
         {&d.case_state.gh_start, &d.case_state.gh_end, &d.case_state.cum_loss_start, &d.case_state.cum_loss_end, &d.case_state.grade_start, &d.case_state.grade_end,
          &d.case_state.static_start, &d.case_state.static_end, &d.case_state.adjust_at_start, &d.case_state.adjust_at_end, &d.case_state.adjust_change})
        t->discard();
    d.case_state.adjust_label.discard();
    // The cost tables are released only at the end of case 1.
    if (d.case_no == 1) {
        d.cost.cost_length.discard();
        d.cost.cost_price.discard();
        d.cost.cost_length_untyped.discard();
    }
    // Kind 2 holds the puddling, management, ordinary and misc demand tables. Every other kind
    // holds the peak-ratio, population and supply tables, so only the set that kind uses is
    // released.
    if (d.control.project_kind == 2) {
        d.case_state.puddling_demand.discard();
        d.case_state.management_demand.discard();
        d.case_state.ordinary_demand.discard();
        d.case_state.misc_demand.discard();
    } else {
        for (auto* t :
             {&d.case_state.in_peak_ratio, &d.case_state.out_peak_ratio, &d.case_state.in_population, &d.case_state.out_population,
              &d.case_state.in_normal_supply, &d.case_state.in_fire_supply, &d.case_state.out_fire_supply, &d.case_state.in_misc_supply,
              &d.case_state.out_misc_supply, &d.case_state.misc_count_cum, &d.case_state.misc_supply_cum})
            t->discard();
    }
}

}  // namespace pna
