// Every program-wide table and item of a calculation run, grouped by what it
// holds and how long it lives. Each member says its unit, its bounds and the
// stage that fills it. Reals are 32-bit floats unless marked double; counts
// read from the data file are int32. Tables are indexed from 0 up to their
// bound and filled from 1. docs/ARCHITECTURE.md lists where each group is
// created and released.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/network_index.h"
#include "model/project_kind.h"
#include "model/table.h"

namespace pna {

// Control records 1 and 2 and the names: read once, then read-only.
struct ControlData {
    int32_t project_kind = 0;     // 1 water supply, 2 agricultural water
    int32_t pipe_type_count = 0;  // number of pipe types, 0 = none
    int32_t size_count = 0;       // nominal diameters in the unit-price table
    int32_t flow_mode = 0;        // 0 computed demands, 1 given node flows, other = both
    int32_t diameter_mode = 0;    // 0 = sizing pass first
    float sizing_min_diam =
        0;  // smallest sized diameter; mm as read, m after read_water_supply_parameters/4
    float min_diam =
        0;  // smallest section diameter; mm as read, m after read_water_supply_parameters/4
    int32_t progress_detail = 0;  // not 0 = iteration progress lines
    int32_t print_selection = 0;  // which hydraulic report tables
    int32_t statement_flag = 0;   // not 0 = supply statement / days table
    int32_t check_flag = 0;       // input echo: 0 silent, 1 echo and questions
    std::string piping_code;      // read and echoed only
    int16_t output_dest = 0;      // 1 = report file, other = printer
    int32_t sizing_flag = 0;      // 1 when diameter_mode is 0
    float closure_tol = 0;        // m, closure accuracy of the balancing
    float high_water_level = 0;   // m, HWL of the source
    float low_water_level = 0;    // m, LWL of the source
    int32_t case_count = 0;       // cases (agricultural: +1 by read_agricultural_parameters)
    int32_t misc_kind_count = 0;  // kinds of miscellaneous supply
    int32_t adjust_count = 0;     // pressure-adjustment nodes
    std::string project_name;
    Table<std::string> case_name{"case_name"};  // 0..case_count

    ProjectKind kind() const { return project_kind_of(project_kind); }
};

// Water-supply and agricultural parameters: read once, then read-only.
struct DemandParameters {
    int32_t unit_supply = 0;   // L per person per day
    float max_peak_ratio = 0;  // hourly peak ratio of closed loops, case 1
    int32_t peak_table_rows = 0;
    Table<float> peak_table_pop{"peak_table_pop"};      // persons, 0..peak_table_rows
    Table<float> peak_table_ratio{"peak_table_ratio"};  // 0..peak_table_rows
    float sprinkling_factor = 0;                        // divisor of the water-depth demand
    int32_t pipe_water_flag = 0;                        // 1 = nothing drawn before the puddling day
    int32_t secondary_count = 0;
    int32_t soil_count = 0;
    Table<std::string> soil_name{"soil_name"};      // 0..soil_count
    Table<float> puddling_depth{"puddling_depth"};  // mm/day, 0..soil_count
    Table<float> management_depth{"management_depth"};
    Table<float> ordinary_depth{"ordinary_depth"};
    Table<std::string> secondary_node{"secondary_node"};  // 0..secondary_count
    Table2<float> secondary_flow{"secondary_flow"};       // L/s, source x case
};

// Pipe types, unit prices and sizing data: read once, then read-only.
struct PipeCatalogue {
    Table<std::string> pipe_type_name{"pipe_type_name"};  // 0..pipe_type_count, 0 = none
    Table<float> type_c{"type_c"};                        // 0..10, agricultural only
    Table<float> type_dmin{"type_dmin"};                  // mm, inclusive
    Table<float> type_dmax{"type_dmax"};                  // mm, exclusive
    Table<float> size_diam{"size_diam"};                  // mm, 0..size_count
    Table2<float> unit_price{"unit_price"};               // yen/m, size x type (0..)
    Table<float> size_band_min{"size_band_min"};          // mm, 0..size_count
    Table<float> size_band_max{"size_band_max"};          // mm, 0..size_count
    Table<float> prov_diam{"prov_diam"};                  // mm, 0..20 (by case)
    Table<float> prov_gradient{"prov_gradient"};          // per mille, 0..20
};

// The network records the tables hold; after a full list only the "E" record
// may follow, read as its first field alone.
inline constexpr int kMaxNetworkRecords = 400;

// The network records and the node data: read once, then read-only.
struct NetworkData {
    Table<std::string> link_node{"link_node"};       // 0..500
    Table2<std::string> link_succ{"link_succ"};      // 0..500 x 0..3
    Table2<float> link_diam{"link_diam"};            // mm; 1 = to be sized
    Table2<float> link_length{"link_length"};        // m
    Table2<float> link_type{"link_type"};            // type number, 0 = by diameter
    Table<float> link_in_count{"link_in_count"};     // 0..400, pipes entering
    Table<float> link_out_count{"link_out_count"};   // 0..400, pipes leaving
    float node_count = 0;                            // records before "E" (400 without "E")
    float section_count = 0;                         // diameters > 0 over the records
    Table<float> node_gh{"node_gh"};                 // m, ground height, 0..node_count
    Table<float> node_soil{"node_soil"};             // soil number
    Table<float> node_present{"node_present"};       // persons (water) or m2 (agricultural)
    Table<float> node_future{"node_future"};         // persons
    Table<float> node_days{"node_days"};             // fire case / puddling case
    Table<float> node_hydrant{"node_hydrant"};       // m3/day
    Table<float> node_misc{"node_misc"};             // m3/day, sum of misc_supply
    Table2<float> node_case_flow{"node_case_flow"};  // L/s, node x case
    Table2<float> misc_supply{"misc_supply"};        // m3/day, node x kind
    Table2<float> misc_qty{"misc_qty"};              // units, node x kind
    Table<std::string> misc_name{"misc_name"};       // 0..misc_kind_count
    Table<float> misc_unit{"misc_unit"};             // L/day per unit
    // The counts held as reals, as whole numbers.
    int nodes() const { return ix(node_count); }
    int sections() const { return ix(section_count); }
    int in_count(int node) const { return ix(link_in_count(node)); }
    int out_count(int node) const { return ix(link_out_count(node)); }
};

// The pressure-adjustment nodes. A closed loop's device changes its node's
// setting in one case, and the changed setting holds for every later case.
struct PressureDevices {
    Table<std::string> adjust_node{"adjust_node"};  // 0..adjust_count
    Table<float> adjust_head{"adjust_head"};        // m; >0 pump, <0 valve (changed by devices)
};

// The loop list and the loop incidence: built before the cases, alive for
// the whole run. The working diameters, types and largest sized diameters
// change in the sizing pass and hold for the final pass.
struct LoopModel {
    Table<std::string> node_name{"node_name"};          // 0..500, record order
    Table<std::string> loop_list{"loop_list"};          // 0..1000, as read
    float loop_list_len = 0;                            // position of "E"
    int32_t loop_count = 0;                             // loops and open routes
    Table<float> loop_entry_count{"loop_entry_count"};  // 0..500, nodes per loop
    Table<std::string> loop_nodes{"loop_nodes"};        // 0..1000, without separators
    Table<float> loop_sec_count{"loop_sec_count"};      // 0..loop_count
    Table<float> loop_id{"loop_id"};                    // 0..loop_count
    float max_loop_secs = 0;                            // second bound of loop x position tables
    Table2<std::string> loop_from{"loop_from"};         // loop x position
    Table2<std::string> loop_to{"loop_to"};
    Table<float> open_route{"open_route"};     // 1 = open route, 0 = closed loop
    Table2<float> loop_dir{"loop_dir"};        // 0 data direction, 1 against (build_loop_incidence)
    Table2<float> loop_sec_no{"loop_sec_no"};  // section number (build_loop_incidence)
    Table2<float> in_sec_no{"in_sec_no"};      // node x 0..3, arriving sections
    Table2<float> out_sec_no{"out_sec_no"};    // node x 0..3, leaving sections
    Table2<float> loop_diam_input{"loop_diam_input"};      // m, 0.001 = to be sized
    Table2<float> loop_diam{"loop_diam"};                  // m, working diameter
    Table2<float> loop_length{"loop_length"};              // m
    Table2<float> loop_type_no{"loop_type_no"};            // type number, 0 = none
    Table2<std::string> loop_type_name{"loop_type_name"};  // set by type assignment
    Table2<float> loop_diam_max{"loop_diam_max"};          // m, largest sized diameter
    NetworkIndex index;  // sections -> slots and loop entries (build_loop_incidence)
    // The counts and numbers held as reals, as whole numbers.
    int max_secs() const { return ix(max_loop_secs); }
    int list_len() const { return ix(loop_list_len); }
    int entries(int loop) const { return ix(loop_entry_count(loop)); }
    int secs(int loop) const { return ix(loop_sec_count(loop)); }
    int section_no(int loop, int pos) const { return ix(loop_sec_no(loop, pos)); }
    int leaving_section(int node, int slot) const { return ix(out_sec_no(node, slot)); }
    int arriving_section(int node, int slot) const { return ix(in_sec_no(node, slot)); }
};

// How a booster pump or reducing valve on a closed loop works in a case.
enum class DeviceState {
    Active,  // holds its setting as the grade at its node
    Open,    // passes the water unchanged: its setting is on the other side of its inlet
    Closed,  // stops water that would run back through it
};

// A device on a closed loop as the balancing of a case solved it: a pipe that
// a closed loop holds and that leads, in the direction of its network record,
// into a pressure-adjustment node with a setting other than 0.
struct LoopDevice {
    int loop = 0, pos = 0;  // its first entry in a closed loop
    int section = 0;        // section number of the pipe
    std::string node;       // the adjustment node at the pipe's downstream end
    float setting = 0;      // m, > 0 booster pump, < 0 reducing valve (as read)
    DeviceState state = DeviceState::Open;
    double change = 0;  // m, grade lost across the device in record direction
                        // (a pump's rise is negative); for a closed device the
                        // difference it holds
    double flow = 0;    // m3/s through the pipe in record direction
    bool pump() const { return setting > 0; }
};

// The state of one case: a fresh object at the start of every case
// (Tables::begin_case), dropped at its end (Tables::end_case).
struct CaseState {
    // flows of the sections and nodes
    Table2<double> loop_head_loss{"loop_head_loss"};   // m, signed like loop_flow
    Table2<float> loop_valve_flag{"loop_valve_flag"};  // 1 = leads into an adjustment node
    Table<float> node_demand{"node_demand"};           // unit of the accumulation
    Table2<float> out_flow{"out_flow"};                // node x successor slot
    Table2<float> in_flow{"in_flow"};                  // node x arriving slot
    Table<float> node_through_flow{"node_through_flow"};
    Table2<float> loop_c{"loop_c"};                // Hazen-Williams C
    Table2<double> loop_flow{"loop_flow"};         // m3/s, signed in loop direction
    Table2<float> loop_gradient{"loop_gradient"};  // m/m, provisional (sizing)
    // water-supply demands and their accumulation
    Table2<float> in_peak_ratio{"in_peak_ratio"};
    Table2<float> out_peak_ratio{"out_peak_ratio"};
    Table2<float> in_population{"in_population"};
    Table2<float> out_population{"out_population"};
    Table2<float> in_normal_supply{"in_normal_supply"};  // m3/day
    Table2<float> in_fire_supply{"in_fire_supply"};
    Table2<float> out_fire_supply{"out_fire_supply"};
    Table2<float> in_misc_supply{"in_misc_supply"};
    Table2<float> out_misc_supply{"out_misc_supply"};
    Table2<float> misc_count_cum{"misc_count_cum"};  // node x kind, running totals
    Table2<float> misc_supply_cum{"misc_supply_cum"};
    double total_demand = 0;        // sum of node_demand
    float sweep_count = 0;          // sweeps of the current accumulation
    int32_t accumulation_unit = 1;  // 1 persons, 2 supplies / flows
    float source_supply = 0;        // m3/day leaving node 1
    float negative_node_supply = 0;
    float total_supply = 0;
    float total_present = 0;
    float total_future = 0;
    float total_population = 0;
    // agricultural demands
    Table<double> puddling_demand{"puddling_demand"};  // m3/s per node
    Table<double> management_demand{"management_demand"};
    Table<double> ordinary_demand{"ordinary_demand"};
    Table<double> misc_demand{"misc_demand"};
    // balancing
    float correction_count = 0;  // correction passes
    // The devices on closed loops as the last balancing left them, in the
    // order of their first closed-loop entry; empty when there are none.
    std::vector<LoopDevice> loop_devices;
    // One line the report gives under the case name of the case's first page
    // (how the balancing ended when it was not the usual way); empty when none.
    std::string case_note;
    // heads and devices, loop x position
    Table2<float> gh_start{"gh_start"};              // m, ground height of the start node
    Table2<float> gh_end{"gh_end"};                  // m, ground height of the end node
    Table2<float> cum_loss_start{"cum_loss_start"};  // m, loss from the source (walks)
    Table2<float> cum_loss_end{"cum_loss_end"};
    Table2<float> grade_start{"grade_start"};  // m, hydraulic grade (walks)
    Table2<float> grade_end{"grade_end"};
    Table2<float> static_start{"static_start"};  // m, static water level (walk_static_levels)
    Table2<float> static_end{"static_end"};
    Table2<float> sec_velocity{"sec_velocity"};  // m/s (balancing, compute_velocities)
    Table2<float> sec_gradient{"sec_gradient"};  // m/m (balancing, compute_velocities)
    Table2<float> adjust_at_start{
        "adjust_at_start"};  // m, device setting at the start node (set_adjust_settings)
    Table2<float> adjust_at_end{"adjust_at_end"};  // m, at the end node
    Table2<float> adjust_change{
        "adjust_change"};  // m, device change; negative for valves after labelling
    Table2<std::string> adjust_label{
        "adjust_label"};  // device label of the listing (label_adjust_devices)
    // supply statement totals
    float statement_hydrant = 0;  // m3/day
    float statement_misc = 0;     // m3/day

    CaseState() = default;
    // Every table of the case dimensioned and zeroed: nodes, loops and the
    // longest loop; the demand tables of the project's kind.
    CaseState(int nodes, int loops, int max_secs, int misc_kinds, bool agricultural);
};

// The diameter study, rebuilt in every case.
struct DiameterStudy {
    Table<std::string> study_from{"study_from"};  // 0..500 by section
    Table<std::string> study_to{"study_to"};
    Table<float> study_diameter{"study_diameter"};  // mm
    Table<float> study_head{"study_head"};          // m
};

// The construction cost: dimensioned in case 1, released at the end of case 1.
struct CostTables {
    Table2<float> cost_length{"cost_length"};                  // type x size, whole metres
    Table2<float> cost_price{"cost_price"};                    // type x size, yen/m
    Table2<float> cost_length_untyped{"cost_length_untyped"};  // size x type
    double cost_total = 0;                                     // yen
};

// The amount of a row of the cost statement, in double precision: the product
// of a float price and a float length is exact there, and the total is the sum
// of these very amounts, so the rows printed under the total add up to it.
inline double cost_amount(float price, float length) {
    return static_cast<double>(price) * static_cast<double>(length);
}

// Line, row and page counters of the report's pages.
struct ReportCounters {
    float echo_rows = 0;     // row counter of 32-row echo pages
    float missing_rows = 0;  // reported missing sections mod 20
    float page_rows = 0;     // row counter of 20-row pages
    int32_t study_last_page = 0;
    float days_row_count = 0;  // rows of the supply by days table
    float statement_rows = 0;
    float report_rows = 0;  // line counter of hydraulic report pages
    float route_page = 0;   // page number of the route listing
};

struct Tables {
    std::string data_path = "PNA.DAT";  // path of the project data file
    std::string start_time;             // time of day after the first question
    int32_t case_no = 0;                // case being computed
    int32_t final_pass = 1;             // 0 sizing pass, 1 final pass (pass())

    ControlData control;
    DemandParameters params;
    PipeCatalogue catalogue;
    NetworkData network;
    PressureDevices devices;
    LoopModel loops;
    CaseState case_state;  // empty between cases
    DiameterStudy study;
    CostTables cost;
    ReportCounters report;

    Pass pass() const { return final_pass == 0 ? Pass::Sizing : Pass::Final; }

    // A fresh case state at the start of a case.
    void begin_case();
    // The end of a case: nothing of its flows, demands, heads or devices
    // survives; the cost tables go at the end of case 1.
    void end_case();
};

}  // namespace pna
