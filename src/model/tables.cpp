/*
 * Sizes and resets the per-case state. CaseState dimensions every loop table to loops by sections
 * and every node table to the node count. It then dimensions only the demand tables of the
 * project's kind. begin_case builds it from the current network, loops and control, so those must
 * be read first.
 */
#include "model/tables.h"

namespace pna {

CaseState::CaseState(int nodes, int loops, int max_secs, int misc_kinds, bool agricultural) {
    const int N = nodes, L = loops, S = max_secs;
    // Only head loss and flow are held in double; the other loop tables are float.
    for (Table2<double>* t : {&loop_head_loss, &loop_flow}) t->dim(L, S);
    for (Table2<float>* t :
         {&loop_valve_flag, &loop_c, &loop_gradient, &sec_velocity, &sec_gradient, &gh_start,
          &gh_end, &cum_loss_start, &cum_loss_end, &grade_start, &grade_end, &static_start,
          &static_end, &adjust_at_start, &adjust_at_end, &adjust_change})
        t->dim(L, S);
    adjust_label.dim(L, S);
    node_demand.dim(N);
    node_through_flow.dim(N);
    // A second bound of 3 gives columns 0..3 per node.
    out_flow.dim(N, 3);
    in_flow.dim(N, 3);
    // The demand tables of the other kind stay undimensioned, so indexing them throws
    // TableBoundError.
    if (agricultural) {
        for (Table<double>* t :
             {&puddling_demand, &management_demand, &ordinary_demand, &misc_demand})
            t->dim(N);
    } else {
        for (Table2<float>* t :
             {&in_peak_ratio, &out_peak_ratio, &in_population, &out_population, &in_normal_supply,
              &in_fire_supply, &out_fire_supply, &in_misc_supply, &out_misc_supply})
            t->dim(N, 3);
        misc_count_cum.dim(N, misc_kinds);
        misc_supply_cum.dim(N, misc_kinds);
    }
}

void Tables::begin_case() {
    case_state = CaseState(network.nodes(), loops.loop_count, loops.max_secs(),
                           control.misc_kind_count, control.kind() == ProjectKind::Agricultural);
}

void Tables::end_case() {
    case_state = CaseState();
    // The cost tables are reset only after case 1, so anything that reads them for case 1 must run
    // before end_case.
    if (case_no == 1) cost = CostTables();
}

}  // namespace pna
