#include "model/case_arrays.h"

#include "model/tables.h"

namespace pna {

void create_case_arrays(Tables& d) {
    const int N = ix(d.node_count);
    const int L = d.loop_count;
    const int S = ix(d.max_loop_secs);
    d.loop_head_loss.dim(L, S);
    d.loop_valve_flag.dim(L, S);
    d.node_demand.dim(N);
    d.out_flow.dim(N, 3);
    d.in_flow.dim(N, 3);
    d.node_through_flow.dim(N);
    d.loop_c.dim(L, S);
    d.sec_velocity.dim(L, S);
    d.sec_gradient.dim(L, S);
}

void discard_case_arrays(Tables& d) {
    d.loop_head_loss.discard();
    d.loop_valve_flag.discard();
    d.node_demand.discard();
    d.out_flow.discard();
    d.in_flow.discard();
    d.node_through_flow.discard();
    d.loop_c.discard();
    d.loop_flow.discard();
    d.loop_gradient.discard();
    d.sec_velocity.discard();
    d.sec_gradient.discard();
    for (auto* t :
         {&d.gh_start, &d.gh_end, &d.cum_loss_start, &d.cum_loss_end, &d.grade_start, &d.grade_end,
          &d.static_start, &d.static_end, &d.adjust_at_start, &d.adjust_at_end, &d.adjust_change})
        t->discard();
    d.adjust_label.discard();
    if (d.case_no == 1) {
        d.cost_length.discard();
        d.cost_price.discard();
        d.cost_length_untyped.discard();
    }
    if (d.project_kind == 2) {
        d.puddling_demand.discard();
        d.management_demand.discard();
        d.ordinary_demand.discard();
        d.misc_demand.discard();
    } else {
        for (auto* t :
             {&d.in_peak_ratio, &d.out_peak_ratio, &d.in_population, &d.out_population,
              &d.in_normal_supply, &d.in_fire_supply, &d.out_fire_supply, &d.in_misc_supply,
              &d.out_misc_supply, &d.misc_count_cum, &d.misc_supply_cum})
            t->discard();
    }
}

}  // namespace pna
