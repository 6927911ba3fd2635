/*
 * Runs every calculation case through its stages and drives the cases in one or two passes.
 * run_cases counts case_no down from the case count to 1 and calls run_case for each. In the
 * sizing pass it stops after case 1 and sets final_pass, so the same sweep repeats as the final
 * pass; a final-pass sweep returns when it ends. run_case solves the flows, works out heads and
 * pressure devices, builds the study tables and velocities, then writes its pass's reports and, at
 * case 1, the construction cost. When keep_results is set it also records them, all through
 * run.tables.
 */
#include "engine/case_loop.h"

#include "design/construction_cost.h"
#include "design/heads.h"
#include "design/pressure_devices.h"
#include "design/study_tables.h"
#include "model/run.h"
#include "reports/cost_statement.h"
#include "reports/days_table.h"
#include "reports/device_table.h"
#include "reports/diameter_study.h"
#include "reports/hydraulic_tables.h"
#include "reports/route_listing.h"
#include "reports/supply_statement.h"
#include "solver/case_flows.h"

namespace pna {

namespace {

// Makes the same choice as the written statement in run_case: the days table for an agricultural
// project, the supply statement otherwise.
void keep_statement_results(Run& run) {
    if (run.tables.control.kind() == ProjectKind::Agricultural)
        record_days_table(run);
    else
        record_supply_statement(run);
}

// The values of the hydraulic report, kept whatever the print selection prints.
void keep_report_results(Run& run) {
    run.results.project_kind = run.tables.control.project_kind;
    run.results.project_name = run.tables.control.project_name;
    record_hydraulic_tables(run);
    record_route_listing(run);
}

// Each stage reads what the earlier ones left in run.tables, so the order is fixed. The
// pressure-adjust stages run only when control record 2 gives a nonzero adjust count.
void run_case(Run& run) {
    Tables& d = run.tables;
    solve_case_flows(run);
    // Heads and pressure control.
    assign_node_attributes(run);
    if (d.control.adjust_count != 0) set_adjust_settings(run);
    walk_head_losses(run);
    if (d.control.adjust_count != 0) walk_adjusted_grades(run);
    walk_static_levels(run);
    if (d.pass() == Pass::Sizing && d.control.adjust_count != 0) write_device_table(run);
    label_adjust_devices(run);
    build_study_tables(run);
    // sizing_flag is 1 when diameter_mode was 0 in control record 1, so the diameter study is
    // written and kept only in a sizing pass of such a run.
    if (d.pass() == Pass::Sizing && d.control.sizing_flag == 1) write_diameter_study(run);
    if (run.keep_results && d.pass() == Pass::Sizing && d.control.sizing_flag == 1)
        record_diameter_study(run);
    compute_velocities(run);
    // Supply statements.
    if (d.pass() == Pass::Final && d.control.statement_flag != 0 && d.control.flow_mode != 1) {
        if (d.control.kind() == ProjectKind::Agricultural) {
            write_days_table(run);
        } else {
            write_supply_statement(run);
        }
        if (run.keep_results) keep_statement_results(run);
    }
    if (run.keep_results && d.pass() == Pass::Final) keep_report_results(run);
    // Hydraulic report in the final pass, then the cost at case 1.
    bool cost = true;
    if (d.pass() == Pass::Final) {
        // Print selection 5 drops the hydraulic tables, the route listing and the cost statement
        // of the final pass. Any other selection writes the tables, and every selection except 1
        // also writes the route listing.
        if (d.control.print_selection == 5) {
            cost = false;
        } else {
            write_hydraulic_tables(run);
            if (d.control.print_selection != 1) write_route_listing(run);
        }
    }
    // cost stays true outside the final pass, so a run with a sizing pass computes and writes the
    // cost at case 1 of both passes.
    if (cost && d.case_no == 1) {
        compute_construction_cost(run);
        write_cost_statement(run);
        if (run.keep_results) record_construction_cost(run);
    }
    // The total is cleared after every case, whether or not the cost was computed.
    d.cost.cost_total = 0;
    d.end_case();
    run.out.report_flush();
}

}  // namespace

void run_cases(Run& run) {
    Tables& d = run.tables;
    for (;;) {
        // Each pass restarts from the highest case. For example, with 3 cases, sizing runs 3, 2, 1
        // and breaks; the final pass runs 3, 2, 1 and ends with case_no at 0.
        d.case_no = d.control.case_count;
        for (; d.case_no >= 1; --d.case_no) {
            run_case(run);
            // After case 1 of the sizing pass the final pass begins.
            if (d.case_no == 1 && d.pass() == Pass::Sizing) break;
        }
        // Only the break leaves case_no at 1. A sweep that runs out leaves it at 0, so this test
        // tells the sizing break from the end of the run.
        if (d.case_no >= 1 && d.pass() == Pass::Sizing) {
            d.final_pass = 1;
            continue;
        }
        return;
    }
}

}  // namespace pna
