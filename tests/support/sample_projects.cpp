/*
 * Builds the Project values that tests and benchmarks run. grid_project generates a rectangular
 * network, with its records, loops and node data, from simple modular formulas on each node's row
 * and column, so the same arguments always give the same project. with_cases, bench_grid_project
 * and largest_project start from that grid, while two_loop_project and four_arrivals_project list
 * small networks by hand. largest_project relies on the grid naming node (r, c) as r * C + c + 1
 * and on its records and nodes being stored row by row, because it picks them by index.
 */
#include "support/sample_projects.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace pna::test {

Project grid_project(int rows, int cols, const GridOptions& o) {
    if (rows < 1 || cols < 1) throw std::invalid_argument("grid_project: empty grid");
    // mesh_rows above the row count is clamped, so a mesh_rows of 50 on a 13-row grid meshes all
    // 13 rows; 0 or less also meshes every row.
    const int mesh = o.mesh_rows > 0 ? std::min(o.mesh_rows, rows) : rows;
    Project p;
    p.closure_tol = o.closure_tol;
    p.progress_detail = o.progress_detail;
    p.prices = {{150, 10000}, {200, 14000}};
    // Names are 1-based in row order, so on a 14-column grid node (1, 2) is "17". Records and
    // nodes are pushed in the same order, which is what lets later code index them by r * cols +
    // c.
    auto name = [&](int r, int c) { return std::to_string(r * cols + c + 1); };
    // Pipes run right along the meshed rows and down every column.
    std::vector<std::vector<int>> ins(static_cast<size_t>(rows),
                                      std::vector<int>(static_cast<size_t>(cols)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            NetRecord rec;
            rec.node = name(r, c);
            int j = 0;
            // add fills successor slot j of the record, counts one pipe arriving at the successor
            // in ins, and advances j. A node gets at most two pipes, right before down.
            auto add = [&](int rr, int cc, float diam) {
                rec.succ[static_cast<size_t>(j)] = name(rr, cc);
                rec.diam[static_cast<size_t>(j)] = diam;
                // With spread_lengths the length is 60 plus 10 times a value from 0 to 19 (60-250
                // m); otherwise it is 80 plus 10 times 0-4 (80-120 m). For (r, c, j) = (1, 2, 0),
                // spread gives (7 + 6) % 20 = 13, so 190 m, and not spread gives 13 % 5 = 3, so
                // 110 m.
                rec.length[static_cast<size_t>(j)] =
                    o.spread_lengths ? static_cast<float>(60 + 10 * ((r * 7 + c * 3 + j * 11) % 20))
                                     : static_cast<float>(80 + 10 * ((r * 7 + c * 3 + j) % 5));
                ++ins[static_cast<size_t>(rr)][static_cast<size_t>(cc)];
                ++j;
            };
            // Right pipes exist only in meshed rows and are 200 mm in row 0. Down pipes exist in
            // every row but the last and are 200 mm in column 0, so both of the source's pipes are
            // 200 mm.
            if (r < mesh && c + 1 < cols) add(r, c + 1, r == 0 ? 200.0f : 150.0f);
            if (r + 1 < rows) add(r + 1, c, c == 0 ? 200.0f : 150.0f);
            rec.out_count = static_cast<float>(j);
            p.records.push_back(rec);
        }
    }
    // The in-count comes from the ins tally of arriving pipes. For example, the source gets 0, a
    // first-row node gets 1, an interior meshed node gets 2, and a chain node off column 0 gets 1.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            p.records[static_cast<size_t>(r * cols + c)].in_count =
                static_cast<float>(ins[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    // Cells: down, right, up, left from the corner nearest the source.
    for (int r = 0; r + 1 < mesh; ++r)
        for (int c = 0; c + 1 < cols; ++c)
            p.loops.push_back(
                {name(r, c), name(r + 1, c), name(r + 1, c + 1), name(r, c + 1), name(r, c)});
    // Node demands: given flows (L/s) or persons.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            NodeData n;
            n.name = name(r, c);
            // Ground heights cycle through 10-13 along each diagonal.
            n.gh = static_cast<float>(10 + (r + c) % 4);
            const bool source = r == 0 && c == 0;
            // Non-source flows run from 0.5 to 1.25 L/s in 0.25 steps; the source takes none.
            const float flow =
                source ? 0.0f : 0.5f + 0.25f * static_cast<float>((r * 5 + c * 3) % 4);
            n.case_flow = {flow};
            // Populations run from 100 to 220 in steps of 20; the source's present value is left
            // unset.
            if (!source) n.present = static_cast<float>(100 + 20 * ((r * 3 + c * 5) % 7));
            p.nodes.push_back(n);
        }
    }
    // The given flows stay in case_flow even when demands are switched to populations.
    if (o.computed_demands) {
        p.flow_mode = 0;
        p.unit_supply = 300;
        p.max_peak_ratio = 1.8f;
        p.peak_table = {{0, 3.0f}, {1000, 2.5f}, {5000, 2.0f}};
    }
    return p;
}

// Each node's first case flow is the base. A zero base (the source, or a node with no flows) stays
// zero in every case. Example: node i = 4, base 1.0, case c = 2 gives 1.0 + 0.25 * (6 % 3 = 0) +
// 0.25 * (2 % 4 = 2) = 1.5.
Project with_cases(Project p, int cases) {
    p.case_count = cases;
    for (size_t i = 0; i < p.nodes.size(); ++i) {
        NodeData& n = p.nodes[i];
        const float base = n.case_flow.empty() ? 0.0f : n.case_flow.front().value;
        n.case_flow.clear();
        for (int c = 0; c < cases; ++c)
            n.case_flow.push_back(
                base == 0 ? 0.0f
                          : base + 0.25f * static_cast<float>((i + static_cast<size_t>(c)) % 3) +
                                0.25f * static_cast<float>(c % 4));
    }
    return p;
}

Project bench_grid_project(int cases) {
    GridOptions o;
    o.spread_lengths = true;
    Project p = with_cases(grid_project(13, 14, o), cases);
    p.print_selection = 3;
    return p;
}

Project two_loop_project() {
    Project p;
    p.closure_tol = 0.001f;
    p.prices = {{150, 10000}};
    p.records = {
        net_record("A", {"B", "C"}, {200, 200}, 0, 2), net_record("B", {"D"}, {150}, 1, 1),
        net_record("C", {"D", "E"}, {150, 150}, 1, 2), net_record("D", {"F"}, {150}, 2, 1),
        net_record("E", {"F"}, {150}, 1, 1),           net_record("F", {}, {}, 2, 0),
    };
    // Each loop is closed by repeating its first node at the end.
    p.loops = {{"A", "C", "D", "B", "A"}, {"C", "E", "F", "D", "C"}};
    p.nodes = {flow_node("A", {0}),  flow_node("B", {10}), flow_node("C", {10}),
               flow_node("D", {10}), flow_node("E", {10}), flow_node("F", {20})};
    return p;
}

Project four_arrivals_project(float x_in_count, float flow) {
    Project p;
    p.prices = {{100, 1}};
    // Four records name X as a successor, while X's own record takes its in-count from x_in_count.
    p.records = {net_record("S", {"A", "B", "C"}, {100, 100, 100}, 0, 3),
                 net_record("A", {"X"}, {100}, 1, 1),
                 net_record("B", {"X"}, {100}, 1, 1),
                 net_record("C", {"X"}, {100}, 1, 1),
                 net_record("D", {"X"}, {100}, 0, 1),
                 net_record("X", {}, {}, x_in_count, 0)};
    // Every node, the source S and the end node X included, takes the same flow.
    for (const auto& r : p.records) p.nodes.push_back(flow_node(r.node, {flow}));
    return p;
}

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
        // Each route runs from the last meshed row (row 11) to the bottom row. Column 0 gives
        // nodes 111, 121, ..., 391, which is 29 nodes.
        for (int r = kMesh - 1; r < kRows; ++r) route.push_back(std::to_string(r * kCols + c + 1));
        p.loops.push_back(route);
    }
    // A hydrant per fire case, spread over the network.
    for (int c = 2; c <= kCases; ++c) {
        // Indices (c * 37) % 399 + 1 fall in 1..399 and never 0, so the source never gets a
        // hydrant. Case 2 lands on index 75, node "76".
        NodeData& n = p.nodes[static_cast<size_t>((c * 37) % (kRows * kCols - 1) + 1)];
        n.hydrant = 1440;
        n.days = static_cast<float>(c);
    }
    // Pipes to size: the last pipes of the first chains.
    for (int k = 0; k < to_size; ++k) {
        // k = 0..9 pick records 380-389 (row 38), and k = 10 moves up to record 370. Below the
        // mesh, a record's only pipe, diam[0], runs down, and a diameter of 1 is how the pipe is
        // marked.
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
