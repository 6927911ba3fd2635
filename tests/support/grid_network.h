// Test and benchmark support: a project described as plain structs, written out
// as a complete data file text or loaded straight into the program-wide tables
// the way the readers leave them; and generated grid networks.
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

struct GridOptions {
    int mesh_rows = 0;  // node rows joined into loops (0 = all); rows below hang as chains
    bool computed_demands = false;  // flow_mode 0 with populations instead of given flows
    float closure_tol = 0.001f;
    int progress_detail = 0;
};

// An R x C grid: node (r, c) is named by its number r * C + c + 1, node 1 is
// the source at a corner; every pipe runs away from the source (right or down)
// so the records, in row order, run from the source outwards and every node's
// pipe counts have an accumulation rule. Every cell of the meshed rows is a
// closed loop, all cells in the same sense, each starting at its corner nearest
// the source, so shared pipes run in opposite directions in their two cells.
Project grid_project(int rows, int cols, const GridOptions& options = {});

// The project with `cases` cases of given node flows, each case its own mix of
// the first case's flows (the source keeps none).
Project with_cases(Project p, int cases);

}  // namespace pna::test
