// Imported INP networks through the real calculation: the balanced flows agree
// with a solution of the same network computed here by Newton's method on the
// loop equations, water is conserved at every node, and every imported file
// passes the checker and runs to its normal end on the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/layout.h"
#include "prep/check/quiet_read.h"
#include "prep/inp/importer.h"
#include "prep/inp/inp.h"
#include "solver/case_flows.h"
#include "solver/loop_incidence.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/linear_solve.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna::prep {
namespace {

std::string fixture(const std::string& name) {
    return test::read_bytes(test::fixture_file("prep") / name);
}

// ---- An independent solution ------------------------------------------------
// Pipes as the INP gives them: node 0 is the reservoir, diameters in metres.

struct Pipe {
    int a = 0, b = 0;  // flow from a to b is positive
    double len = 0, diam = 0, c = 0;
    bool weston = false;
};

struct Network {
    std::vector<std::string> name;
    std::vector<double> demand;  // m3/s
    std::vector<Pipe> pipes;
    std::map<std::pair<std::string, std::string>, std::pair<int, int>>
        pipe_of;  // (from, to) -> (pipe, sign)
};

// Head loss in m of a flow in m3/s, signed like the flow, and its derivative.
// Hazen-Williams: h = 10.666 C^-1.85 D^-4.87 |Q|^1.85 L.
// Weston (water supply, D <= 55 mm): V = |Q| / (0.7853975 D^2),
// h = (0.0126 + (0.01739 - 0.1087 D) / sqrt(V)) (L / D) V^2 / 19.6
//   = (L / D / 19.6) (0.0126 V^2 + (0.01739 - 0.1087 D) V^1.5).
double loss(const Pipe& p, double q) {
    const double aq = std::fabs(q);
    double h;
    if (p.weston) {
        const double v = aq / (0.7853975 * p.diam * p.diam);
        h = p.len / p.diam / 19.6 *
            (0.0126 * v * v + (0.01739 - 0.1087 * p.diam) * std::pow(v, 1.5));
    } else {
        h = 10.666 * std::pow(p.c, -1.85) * std::pow(p.diam, -4.87) * std::pow(aq, 1.85) * p.len;
    }
    return q < 0 ? -h : h;
}

double loss_slope(const Pipe& p, double q) {
    const double aq = std::max(std::fabs(q), 1e-9);
    if (p.weston) {
        const double area = 0.7853975 * p.diam * p.diam;
        const double v = aq / area;
        return p.len / p.diam / 19.6 *
               (2 * 0.0126 * v + 1.5 * (0.01739 - 0.1087 * p.diam) * std::sqrt(v)) / area;
    }
    return 1.85 * 10.666 * std::pow(p.c, -1.85) * std::pow(p.diam, -4.87) * std::pow(aq, 0.85) *
           p.len;
}

Network network_of(const InpNetwork& inp, bool agricultural) {
    Network n;
    std::map<std::string, int> index;
    index[inp.reservoirs.at(0).first] = 0;
    n.name.push_back(inp.reservoirs[0].first);
    n.demand.push_back(0);
    for (const auto& j : inp.junctions) {
        index[j.id] = static_cast<int>(n.name.size());
        n.name.push_back(j.id);
        n.demand.push_back(j.demand / 1000);
    }
    for (const auto& p : inp.pipes) {
        Pipe q{index.at(p.from), index.at(p.to), p.length, p.diameter / 1000, p.roughness, false};
        q.weston = !agricultural && q.diam <= 0.055;
        n.pipe_of[{p.from, p.to}] = {static_cast<int>(n.pipes.size()), 1};
        n.pipe_of[{p.to, p.from}] = {static_cast<int>(n.pipes.size()), -1};
        n.pipes.push_back(q);
    }
    return n;
}

// Loops of a breadth-first spanning tree from the reservoir: each pipe off the
// tree closes one loop, run along that pipe and back through the tree. The
// tree carries every demand to start with; the loop flows then move water
// round the loops without touching continuity. Newton's method on the loop
// equations (the head losses round each loop add up to zero) with the exact
// Jacobian, halving a step that does not reduce the residual.
std::vector<double> reference_flows(const Network& n) {
    const int nodes = static_cast<int>(n.name.size());
    std::vector<std::vector<std::pair<int, int>>> adj(nodes);  // (pipe, other end)
    for (int p = 0; p < static_cast<int>(n.pipes.size()); ++p) {
        adj[n.pipes[p].a].push_back({p, n.pipes[p].b});
        adj[n.pipes[p].b].push_back({p, n.pipes[p].a});
    }
    std::vector<int> parent_pipe(nodes, -1), parent(nodes, -1), order{0};
    std::vector<char> seen(nodes, 0), tree(n.pipes.size(), 0);
    seen[0] = 1;
    for (size_t k = 0; k < order.size(); ++k)
        for (auto [p, w] : adj[order[k]])
            if (!seen[w]) {
                seen[w] = 1;
                parent[w] = order[k];
                parent_pipe[w] = p;
                tree[p] = 1;
                order.push_back(w);
            }
    // Tree flows: each node's demand and everything beyond it.
    std::vector<double> q0(n.pipes.size(), 0), through(nodes, 0);
    for (size_t k = order.size(); k-- > 1;) {
        const int v = order[k];
        through[v] += n.demand[v];
        const Pipe& p = n.pipes[parent_pipe[v]];
        q0[parent_pipe[v]] = p.b == v ? through[v] : -through[v];
        through[parent[v]] += through[v];
    }
    // Loop incidence: the chord from a to b, then the tree path from b back to a.
    std::vector<std::vector<double>> loops;
    for (size_t c = 0; c < n.pipes.size(); ++c) {
        if (tree[c]) continue;
        std::vector<double> row(n.pipes.size(), 0);
        row[c] = 1;
        auto path_to_root = [&](int v) {
            std::vector<int> path{v};
            while (parent[path.back()] >= 0) path.push_back(parent[path.back()]);
            return path;
        };
        const auto pa = path_to_root(n.pipes[c].a), pb = path_to_root(n.pipes[c].b);
        // b up to the common ancestor runs against the parent direction
        // (child to parent), then down to a.
        auto on = [](const std::vector<int>& path, int v) {
            return std::find(path.begin(), path.end(), v) != path.end();
        };
        for (int v : pb) {
            if (on(pa, v)) break;
            const int p = parent_pipe[v];
            row[p] += n.pipes[p].a == v ? 1 : -1;  // travel from v to its parent
        }
        for (int v : pa) {
            if (on(pb, v)) break;
            const int p = parent_pipe[v];
            row[p] += n.pipes[p].b == v ? 1 : -1;  // travel from the parent to v
        }
        loops.push_back(row);
    }
    const size_t L = loops.size();
    std::vector<double> x(L, 1e-3);
    auto flows = [&](const std::vector<double>& xs) {
        std::vector<double> q = q0;
        for (size_t l = 0; l < L; ++l)
            for (size_t p = 0; p < q.size(); ++p) q[p] += loops[l][p] * xs[l];
        return q;
    };
    auto residual = [&](const std::vector<double>& q) {
        std::vector<double> r(L, 0);
        for (size_t l = 0; l < L; ++l)
            for (size_t p = 0; p < q.size(); ++p) r[l] += loops[l][p] * loss(n.pipes[p], q[p]);
        return r;
    };
    auto norm = [](const std::vector<double>& r) {
        double m = 0;
        for (double v : r) m = std::max(m, std::fabs(v));
        return m;
    };
    std::vector<double> q = flows(x), r = residual(q);
    for (int it = 0; it < 200 && norm(r) > 1e-12; ++it) {
        std::vector<std::vector<double>> jac(L, std::vector<double>(L, 0));
        for (size_t p = 0; p < q.size(); ++p) {
            const double g = loss_slope(n.pipes[p], q[p]);
            for (size_t i = 0; i < L; ++i)
                for (size_t j = 0; j < L; ++j) jac[i][j] += loops[i][p] * g * loops[j][p];
        }
        std::vector<double> minus_r(L);
        for (size_t l = 0; l < L; ++l) minus_r[l] = -r[l];
        const std::vector<double> dx = test::solve_linear(jac, minus_r);
        for (double step = 1; step > 1e-6; step /= 2) {
            std::vector<double> xt = x;
            for (size_t l = 0; l < L; ++l) xt[l] += step * dx[l];
            const auto qt = flows(xt);
            const auto rt = residual(qt);
            if (norm(rt) < norm(r)) {
                x = xt, q = qt, r = rt;
                break;
            }
        }
    }
    EXPECT_LT(norm(r), 1e-9) << "the reference solution did not converge";
    return q;
}

// ---- The engine's flows -------------------------------------------------------

struct EngineFlows {
    std::vector<double> q;  // m3/s in the INP direction of each pipe
    float closure_tol = 0;
    std::vector<std::vector<double>> closed_loops;  // closed loops of the file, as pipe signs
    std::vector<Pipe> held;                         // the pipes as the data file holds them
};

// Case 1 after the final balancing: read the imported file, number the
// sections and run the case's flow stages as the case loop does, then take
// each pipe's flow from the loop entry that owns it.
EngineFlows engine_flows(const std::string& data_text, const Network& n) {
    EngineFlows e;
    QuietRead r = read_quietly_text(data_text);
    EXPECT_TRUE(r.complete) << r.error;
    Run& run = *r.run;
    Tables& d = run.tables;
    build_loop_incidence(run);
    d.case_no = 1;
    solve_case_flows(run);
    e.closure_tol = d.control.closure_tol;
    e.q.assign(n.pipes.size(), std::nan(""));
    e.held = n.pipes;
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        std::vector<double> row(n.pipes.size(), 0);
        for (int k = 1; k <= d.loops.secs(l); ++k) {
            auto it = n.pipe_of.find({d.loops.loop_from(l, k), d.loops.loop_to(l, k)});
            if (it == n.pipe_of.end()) {
                ADD_FAILURE() << "section " << d.loops.loop_from(l, k) << "-"
                              << d.loops.loop_to(l, k) << " is no INP pipe";
                continue;
            }
            const auto [p, sign] = it->second;
            row[p] = sign;
            if (!std::isnan(e.q[p])) continue;
            e.q[p] = sign * d.case_state.loop_flow(l, k);
            Pipe& h = e.held[p];
            h.diam = d.loops.loop_diam(l, k);
            h.c = d.case_state.loop_c(l, k);
            h.weston = d.control.project_kind == 1 && d.loops.loop_diam(l, k) <= 0.055f;
        }
        if (d.loops.open_route(l) == 0) e.closed_loops.push_back(row);
    }
    for (size_t p = 0; p < e.q.size(); ++p)
        EXPECT_FALSE(std::isnan(e.q[p])) << "pipe " << n.name[n.pipes[p].a] << "-"
                                         << n.name[n.pipes[p].b] << " is on no loop or route";
    return e;
}

// How far the engine's flows may lie from the reference, per pipe, in m3/s.
//
// The balancing stops when the head losses round each closed loop of the file
// add up to no more than the closure tolerance; and the file may hold a pipe
// slightly differently from the INP (a diameter rewritten for C 110 and
// written to 0.1 mm, a C or diameter in 32-bit floats), which leaves, at the
// reference flows, a further residual m_l = sum of the loss differences round
// loop l. A residual r in the loop equations moves the flows, to first order,
// by dq = B^T J^-1 r, where B holds the pipe signs of the file's closed loops
// and J = B diag(dh/dQ) B^T is the Jacobian of their equations at the
// reference solution. With |r_l| <= tol + |m_l|:
//   |dq_p| <= sum_l |(B^T J^-1)_pl| (tol + |m_l|).
// The factor 2 covers the linearisation and that a loop is tested against the
// tolerance only until the balancing moves on to the next one. Open routes
// carry the flows of the accumulation, which are stored as 32-bit floats:
// 1e-6 of the flow (some 16 float steps) on every pipe.
std::vector<double> flow_tolerance(const Network& n, const std::vector<double>& qref,
                                   const EngineFlows& e) {
    const size_t P = n.pipes.size(), L = e.closed_loops.size();
    std::vector<double> tol(P);
    for (size_t p = 0; p < P; ++p) tol[p] = 1e-6 * std::fabs(qref[p]) + 1e-12;
    if (L == 0) return tol;
    const auto& B = e.closed_loops;
    std::vector<std::vector<double>> jac(L, std::vector<double>(L, 0));
    std::vector<double> bound(L, e.closure_tol);
    for (size_t p = 0; p < P; ++p) {
        const double g = loss_slope(n.pipes[p], qref[p]);
        for (size_t i = 0; i < L; ++i)
            for (size_t j = 0; j < L; ++j) jac[i][j] += B[i][p] * g * B[j][p];
    }
    for (size_t l = 0; l < L; ++l) {
        double m = 0;
        for (size_t p = 0; p < P; ++p)
            m += B[l][p] * (loss(e.held[p], qref[p]) - loss(n.pipes[p], qref[p]));
        bound[l] += std::fabs(m);
    }
    for (size_t l = 0; l < L; ++l) {
        std::vector<double> unit(L, 0);
        unit[l] = 1;
        const std::vector<double> y = test::solve_linear(jac, unit);  // column l of J^-1
        for (size_t p = 0; p < P; ++p) {
            double s = 0;
            for (size_t i = 0; i < L; ++i) s += B[i][p] * y[i];
            tol[p] += 2 * std::fabs(s) * bound[l];
        }
    }
    return tol;
}

std::string pipe_label(const Network& n, int p) {
    return n.name[n.pipes[p].a] + "-" + n.name[n.pipes[p].b];
}

// The flows of the pipe table of the report, L/s, by (from, to) as printed.
std::map<std::pair<std::string, std::string>, double> report_flows(
    const std::vector<std::string>& report) {
    std::map<std::pair<std::string, std::string>, double> out;
    bool in_table = false;
    for (const std::string& line : report) {
        // A table begins under a page heading; the route listing that follows
        // has its own heading and rows of the same form.
        if (line.find("水　理　計　算　書") != std::string::npos) in_table = false;
        if (line.find("［管 路 デ - タ］") != std::string::npos) in_table = true;
        if (!in_table) continue;
        std::istringstream s(line);
        std::vector<std::string> t;
        for (std::string w; s >> w;) t.push_back(w);
        // from, to, diameter, [C,] length, flow, velocity, gradient, loss
        if (t.size() < 8 || t.size() > 9) continue;
        double v;
        if (!DataFile::parse_number(t[t.size() - 4], v)) continue;
        out[{t[0], t[1]}] = v;
    }
    return out;
}

struct RoundTrip {
    const char* file;
    bool agricultural;
};

const std::vector<RoundTrip> kRoundTrips = {
    {"two_loops.inp", false},    {"two_loops.inp", true},       {"grid.inp", false},
    {"tree_loop_us.inp", false}, {"no_coordinates.inp", false}, {"no_coordinates.inp", true},
};

TEST(InpRoundTrip, BalancedFlowsAgreeWithAnIndependentSolutionAndConserveWater) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(std::string(c.file) +
                     (c.agricultural ? " (agricultural)" : " (water supply)"));
        const InpNetwork inp = parse_inp(fixture(c.file));
        const Imported im = import_inp(inp, c.agricultural);
        const Network n = network_of(inp, c.agricultural);
        const std::vector<double> qref = reference_flows(n);
        const EngineFlows e = engine_flows(im.data_text, n);
        ASSERT_EQ(e.closure_tol, 0.001f);
        const std::vector<double> tol = flow_tolerance(n, qref, e);

        for (size_t p = 0; p < n.pipes.size(); ++p) {
            EXPECT_NEAR(e.q[p], qref[p], tol[p]) << "pipe " << pipe_label(n, static_cast<int>(p));
        }

        // Continuity at every node: what arrives less what leaves is the
        // node's demand, and the reservoir delivers the total. The flows come
        // from 32-bit sums of the accumulation (about 6e-8 of the flow per
        // value stored), so 1e-6 of the largest flow at the node allows some
        // 16 float steps.
        std::vector<double> net_in(n.name.size(), 0), largest(n.name.size(), 0);
        for (size_t p = 0; p < n.pipes.size(); ++p) {
            net_in[n.pipes[p].b] += e.q[p];
            net_in[n.pipes[p].a] -= e.q[p];
            for (int v : {n.pipes[p].a, n.pipes[p].b})
                largest[v] = std::max(largest[v], std::fabs(e.q[p]));
        }
        double total = 0;
        for (double dm : n.demand) total += dm;
        for (size_t v = 0; v < n.name.size(); ++v) {
            const double want = v == 0 ? -total : n.demand[v];
            EXPECT_NEAR(net_in[v], want, 1e-6 * largest[v] + 1e-11) << "node " << n.name[v];
        }

        // The whole run prints the same flows in its pipe table, L/s to three
        // decimals, signed along the loop that owns the pipe.
        const test::RunResult run = test::run_data(im.data_text);
        ASSERT_EQ(run.reason, RunEnd::Reason::Normal) << run.diagnostic;
        const auto printed = report_flows(run.report);
        for (size_t p = 0; p < n.pipes.size(); ++p) {
            const std::string a = n.name[n.pipes[p].a], b = n.name[n.pipes[p].b];
            double flow;
            if (printed.count({a, b})) {
                flow = printed.at({a, b});
            } else if (printed.count({b, a})) {
                flow = -printed.at({b, a});
            } else {
                ADD_FAILURE() << "pipe " << a << "-" << b << " has no row in the pipe table";
                continue;
            }
            EXPECT_NEAR(flow, qref[p] * 1000, tol[p] * 1000 + 0.0005 + 1e-9)
                << "printed flow of " << a << "-" << b;
        }
    }
}

// The command line: import, check, calculate.
int cli(const std::filesystem::path& dir, const std::string& args) {
    const std::string cmd =
        "cd '" + dir.string() + "' && '" PNA_CLI "' " + args + " >>out.txt 2>>err.txt </dev/null";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(InpRoundTrip, ImportedFilesPassTheCheckAndRunToTheirNormalEnd) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(std::string(c.file) +
                     (c.agricultural ? " (agricultural)" : " (water supply)"));
        test::TempDir dir;
        std::ofstream(dir / "net.inp", std::ios::binary) << fixture(c.file);
        EXPECT_EQ(cli(dir.path(), std::string("--import-inp net.inp -o PNA.DAT") +
                                      (c.agricultural ? " --agricultural" : "")),
                  0)
            << test::read_bytes(dir / "err.txt");
        EXPECT_EQ(cli(dir.path(), "--check PNA.DAT"), 0) << test::read_bytes(dir / "out.txt");
        EXPECT_EQ(cli(dir.path(), "--yes PNA.DAT"), 0) << test::read_bytes(dir / "err.txt");
        EXPECT_TRUE(std::filesystem::exists(dir / "出力結果.txt"));
    }
}

TEST(InpRoundTrip, CoordinatesBecomeTheDrawingsNodePositions) {
    test::TempDir dir;
    std::ofstream(dir / "net.inp", std::ios::binary) << fixture("two_loops.inp");
    ASSERT_EQ(cli(dir.path(), "--import-inp net.inp -o PNA.DAT"), 0)
        << test::read_bytes(dir / "err.txt");
    const std::string xy = test::read_bytes(dir / "PNA.DAT.xy");
    const drawing::Positions at = drawing::parse_side_file(xy, "xy");
    const InpNetwork net = parse_inp(fixture("two_loops.inp"));
    ASSERT_EQ(at.size(), net.coordinates.size());
    for (const auto& [id, x, y] : net.coordinates) {
        EXPECT_EQ(at.at(id).x, x) << id;
        EXPECT_EQ(at.at(id).y, y) << id;
    }
    // The drawing takes them as they are; importing again needs --force.
    EXPECT_EQ(cli(dir.path(), "--yes --drawing d.pdf PNA.DAT"), 0)
        << test::read_bytes(dir / "err.txt");
    EXPECT_EQ(test::read_bytes(dir / "PNA.DAT.xy"), xy);
    EXPECT_EQ(cli(dir.path(), "--import-inp net.inp -o PNA.DAT"), 1);
    EXPECT_NE(test::read_bytes(dir / "err.txt").find("PNA.DAT.xy がすでにあります"),
              std::string::npos);
    EXPECT_EQ(cli(dir.path(), "--import-inp net.inp -o PNA.DAT --force"), 0);

    // Without coordinates there is no side file: the drawing lays the network out.
    test::TempDir none;
    std::ofstream(none / "net.inp", std::ios::binary) << fixture("no_coordinates.inp");
    ASSERT_EQ(cli(none.path(), "--import-inp net.inp -o PNA.DAT"), 0);
    EXPECT_FALSE(std::filesystem::exists(none / "PNA.DAT.xy"));
}

}  // namespace
}  // namespace pna::prep

namespace pna::prep {
namespace {

// The two-loop design network with placeholder diameters: imported as a
// sizing project, run to its normal end, and exported with the diameters the
// sizing chose.
TEST(InpRoundTrip, PlaceholderDiametersAreSizedAndExported) {
    test::TempDir dir;
    std::ofstream(dir / "net.inp", std::ios::binary) << fixture("two_loop_placeholders.inp");
    ASSERT_EQ(cli(dir.path(), "--import-inp net.inp -o PNA.DAT"), 0)
        << test::read_bytes(dir / "err.txt");
    EXPECT_NE(test::read_bytes(dir / "out.txt").find("計算で口径を決めます"), std::string::npos);
    ASSERT_EQ(cli(dir.path(), "--yes PNA.DAT"), 0) << test::read_bytes(dir / "err.txt");
    std::filesystem::remove(dir / "出力結果.txt");

    ASSERT_EQ(cli(dir.path(), "--export-inp PNA.DAT -o sized.inp --sized"), 0)
        << test::read_bytes(dir / "err.txt");
    // The export's own calculation leaves no report behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "出力結果.txt"));
    const InpNetwork sized = parse_inp(test::read_bytes(dir / "sized.inp"));
    ASSERT_EQ(sized.pipes.size(), 8u);
    const std::set<double> series = {50,  75,  100, 125, 150, 200,  250,  300,  350,  400, 450,
                                     500, 600, 700, 800, 900, 1000, 1100, 1200, 1350, 1500};
    for (const InpPipe& p : sized.pipes) {
        EXPECT_TRUE(series.count(p.diameter)) << p.id << " " << p.diameter;
        // The main from the source carries the whole demand, 1120 m3/h =
        // 311.11 L/s. At the provisional 200 mm and C 110 its gradient is
        // 10.666 x 110^-1.85 x 0.2^-4.87 x 0.31111^1.85 = 10.666 x 1.6737e-4 x
        // 2538.9 x 0.11533 = 0.5227 (522.7 per mille), so the sized diameter is
        // 200 x (522.7 / 5)^0.205 = 200 x 2.594 = 518.8 mm, which goes up to 600.
        if (p.from == "1") {
            EXPECT_EQ(p.diameter, 600.0) << p.id;
        }
    }

    // Without --sized the pipes to be sized are written at the provisional
    // diameter and listed as not exported.
    ASSERT_EQ(cli(dir.path(), "--export-inp PNA.DAT -o provisional.inp"), 0);
    for (const InpPipe& p : parse_inp(test::read_bytes(dir / "provisional.inp")).pipes)
        EXPECT_EQ(p.diameter, 200.0) << p.id;
    EXPECT_NE(test::read_bytes(dir / "err.txt").find("仮口径 200 mm で書きました"),
              std::string::npos);

    // Sizing options that cannot be used are refused before anything is written.
    for (const char* args :
         {"--import-inp net.inp -o x.dat --sizes 50,x", "--import-inp net.inp -o x.dat --sized",
          "--check PNA.DAT --gradient 3"})
        EXPECT_EQ(cli(dir.path(), args), 64) << args;
    EXPECT_EQ(cli(dir.path(), "--import-inp net.inp -o x.dat --sizes 150,100"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.dat"));
}

}  // namespace
}  // namespace pna::prep
