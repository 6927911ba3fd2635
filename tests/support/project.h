// Test and benchmark support: a project described as plain structs, written out
// as a complete data file text or loaded straight into the program-wide tables
// the way the readers leave them.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace pna {
struct Run;
}

namespace pna::test {

struct NetRecord {
    std::string node;
    std::array<std::string, 3> succ{};
    std::array<float, 3> diam{};    // mm; 1 = to be sized
    std::array<float, 3> length{};  // m
    std::array<float, 3> type{};    // type number, 0 = by diameter
    float in_count = 0;
    float out_count = 0;
};

struct NodeData {
    std::string name;
    float present = 0;  // persons (water supply) or area m2 (agricultural)
    float future = 0;
    float hydrant = 0;  // m3/day
    float gh = 0;       // m
    float days = 0;     // fire case / puddling day as written
    float soil = 0;
    std::vector<float> case_flow;  // L/s for cases 1..case count (given flows)
    std::vector<float> misc_qty;   // units per kind
};

struct Project {
    // control record 1
    int project_kind = 1;
    int flow_mode = 1;
    int diameter_mode = 1;
    float sizing_min_diam = 0;  // mm
    float min_diam = 0;         // mm
    int progress_detail = 0;
    int print_selection = 5;
    int statement_flag = 0;
    int check_flag = 0;
    int output_dest = 1;
    // control record 2
    float closure_tol = 0.001f;
    float high_water_level = 60;
    float low_water_level = 55;
    int case_count = 1;  // as written: rotation days for agricultural projects
    // water supply
    int unit_supply = 300;
    float max_peak_ratio = 1.5f;
    std::vector<std::pair<float, float>> peak_table;  // (persons, ratio)
    // agricultural
    float sprinkling_factor = 1;
    int pipe_water_flag = 0;
    std::vector<std::string> soil_names;
    std::vector<float> puddling_depth, management_depth, ordinary_depth;  // mm/day per soil
    std::vector<std::pair<std::string, std::vector<float>>> secondary;    // node, L/s per case
    // pipe catalogue
    std::vector<std::string> type_names;
    std::vector<float> type_c, type_dmin, type_dmax;
    std::vector<std::vector<float>> prices;  // per size: diameter, then a price per type 0..n
    std::vector<float> band_min, band_max, prov_diam, prov_gradient;
    // network
    std::string name = "GRID";
    std::vector<std::string> case_names;  // filled with defaults when empty
    std::vector<NetRecord> records;
    std::vector<std::vector<std::string>> loops;  // node names, closed loops repeat the first
    std::vector<NodeData> nodes;
    std::vector<std::pair<std::string, float>> misc_kinds;  // name, L/day per unit
    std::vector<std::pair<std::string, float>> adjust;      // node, setting m

    int cases() const { return project_kind == 2 ? case_count + 1 : case_count; }
};

// The project as a data file text (UTF-8, CR LF lines) in the section order
// and field counts of the data file layout.
std::string data_file_text(const Project& p);

// Fills run.tables as the readers of the data file leave it (without echo or
// questions): control records, parameters, catalogue, records, loop tables,
// node data and miscellaneous supply.
void load_project(Run& run, const Project& p);

// A network record: the node, its successors with the diameter (mm) of each
// pipe, its pipe counts in and out; lengths (m, 100 when not given) and type
// numbers (0 when not given) per pipe.
NetRecord net_record(std::string node, std::vector<std::string> succ, std::vector<float> diam,
                     float ins, float outs, std::vector<float> length = {},
                     std::vector<float> type = {});

// The node data of a node with given flows (L/s per case).
NodeData flow_node(std::string name, std::vector<float> case_flow);

}  // namespace pna::test
