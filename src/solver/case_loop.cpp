// The calculation case loop: every case from the highest number down to 1, in a
// sizing pass and a final pass when diameters are to be sized, each case
// running the demand, balancing, head, report and cost stages in order.
#include "app/run.h"
#include "design/design.h"
#include "reports/reports.h"
#include "solver/flow_stages.h"
#include "solver/solver.h"

namespace pna {

// Per-case arrays: created zeroed at the start of every case.
void create_case_arrays(Sengen& d) {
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

namespace {

// End of a case: nothing of its flows, demands, heads or devices survives.
void discard_case_arrays(Sengen& d) {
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

}  // namespace

// Marks the loop sections whose downstream node, in the direction of the
// network records, is a pressure-adjustment node.
void set_valve_flags(Sengen& d) {
    for (int a = 1; a <= d.adjust_count; ++a) {
        const std::string& node = d.adjust_node(a);
        for (int l = 1; l <= d.loop_count; ++l) {
            const int cnt = ix(d.loop_sec_count(l));
            for (int k = 1; k <= cnt; ++k) {
                if ((d.loop_to(l, k) == node && d.loop_dir(l, k) == 0) ||
                    (d.loop_from(l, k) == node && d.loop_dir(l, k) == 1))
                    d.loop_valve_flag(l, k) = 1;
            }
        }
    }
}

void solve_case_flows(Run& run) {
    Sengen& d = run.d;
    // 3. - 4.
    create_case_arrays(d);
    if (d.adjust_count != 0) set_valve_flags(d);
    // 5. - 6.
    if (d.project_kind == 2) {
        vemra_sub5320(run);
    } else {
        supply_demands(run);
    }
    set_up_loop_flows(run);
    // 7.
    if (d.final_pass == 1) {
        assign_pipe_types(run);
    } else {
        size_diameters(run);
        if (!(d.project_kind == 1 && d.pipe_type_count == 0)) assign_pipe_types(run);
    }
    // 8.
    d.loop_gradient.discard();
    d.out_flow.discard();
    d.in_flow.discard();
    vemra_sub6760(run);
}

namespace {

void run_case(Run& run) {
    Sengen& d = run.d;
    solve_case_flows(run);
    // 9. Heads and pressure control.
    assign_node_attributes(run);
    if (d.adjust_count != 0) set_adjust_settings(run);
    walk_head_losses(run);
    if (d.adjust_count != 0) walk_adjusted_grades(run);
    walk_static_levels(run);
    if (d.final_pass == 0 && d.adjust_count != 0) print_adjust_table(run);
    label_adjust_devices(run);
    build_study_tables(run);
    if (d.final_pass == 0 && d.sizing_flag == 1) print_diameter_study(run);
    compute_velocities(run);
    // 10. Supply statements.
    if (d.final_pass == 1 && d.statement_flag != 0 && d.flow_mode != 1) {
        if (d.project_kind == 2) {
            write_days_table(run);
        } else {
            write_supply_statement(run);
        }
    }
    // 11. - 13. Hydraulic report in the final pass, then the cost at case 1.
    bool cost = true;
    if (d.final_pass == 1) {
        if (d.print_selection == 5) {
            cost = false;
        } else {
            write_hydraulic_tables(run);
            if (d.print_selection != 1) write_route_listing(run);
        }
    }
    if (cost && d.case_no == 1) {
        compute_construction_cost(run);
        print_construction_cost(run);
    }
    // 14.
    d.cost_total = 0;
    discard_case_arrays(d);
    vemra_sub11920(run);
}

}  // namespace

// vemra_sub11920: reset of the case totals.
void vemra_sub11920(Run& run) {
    Sengen& d = run.d;
    d.correction_count = 0;
    d.total_present = 0;
    d.total_future = 0;
    d.total_population = 0;
    d.statement_hydrant = 0;
    d.statement_misc = 0;
}

// vemra_sub14: the calculation case loop.
void vemra_sub14(Run& run) {
    Sengen& d = run.d;
    for (;;) {
        // 1. - 2.
        d.case_no = d.case_count;
        for (; d.case_no >= 1; --d.case_no) {
            run_case(run);
            // 15. After case 1 of the sizing pass the final pass begins.
            if (d.case_no == 1 && d.final_pass == 0) break;
        }
        if (d.case_no >= 1 && d.final_pass == 0) {
            d.final_pass = 1;
            continue;
        }
        return;
    }
}

}  // namespace pna
