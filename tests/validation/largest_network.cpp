#include "validation/largest_network.h"

#include <string>

namespace pna::test {

namespace {
constexpr int kRows = 40, kCols = 10, kMesh = 12, kCases = 20;
}

Project largest_project(int to_size) {
    GridOptions o;
    o.mesh_rows = kMesh;
    o.computed_demands = true;
    Project p = grid_project(kRows, kCols, o);
    p.name = "LIMITS";
    p.case_count = kCases;
    p.print_selection = 3;
    p.statement_flag = 1;
    p.check_flag = 1;
    p.diameter_mode = 0;  // a sizing pass, then the final pass
    p.sizing_min_diam = 75;
    p.min_diam = 75;
    p.prices = {{75, 8000}, {100, 9000}, {150, 10000}, {200, 14000}, {250, 18000}, {300, 23000}};
    p.band_min = {0, 90, 125, 175, 225, 275};
    p.band_max = {90, 125, 175, 225, 275, 400};
    p.prov_diam.assign(kCases, 150);
    p.prov_gradient.assign(kCases, 5);
    // Each chain below the meshed rows is an open route from its meshed node.
    for (int c = 0; c < kCols; ++c) {
        std::vector<std::string> route;
        for (int r = kMesh - 1; r < kRows; ++r) route.push_back(std::to_string(r * kCols + c + 1));
        p.loops.push_back(route);
    }
    // A hydrant per fire case, spread over the network.
    for (int c = 2; c <= kCases; ++c) {
        NodeData& n = p.nodes[static_cast<size_t>((c * 37) % (kRows * kCols - 1) + 1)];
        n.hydrant = 1440;
        n.days = static_cast<float>(c);
    }
    // Pipes to size: the last pipes of the first chains.
    for (int k = 0; k < to_size; ++k) {
        NetRecord& r =
            p.records[static_cast<size_t>((kRows - 2) * kCols + k % kCols - (k / kCols) * kCols)];
        r.diam[0] = 1;
    }
    // A reducing valve at the foot of the last chain.
    p.adjust = {{std::to_string(kRows * kCols), -40.0f}};
    return p;
}

int loop_list_fields(const Project& p) {
    int fields = 1;  // "E"
    for (size_t l = 0; l < p.loops.size(); ++l)
        fields += static_cast<int>(p.loops[l].size()) + (l + 1 < p.loops.size());
    return fields;
}

}  // namespace pna::test
