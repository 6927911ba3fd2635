// An independent check of the balanced flows and the hydraulic grades. The
// program runs a data file to its end; this test reads the network and the
// results from the written report (pipe table and route listing), solves the
// same head-loss equations on its own by Newton's method, and compares.
//
// Shared with the program: the data file only. The head-loss formulas, the
// solver and the report reader below are this file's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/device_equations.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/linear_solve.h"
#include "support/runner.h"
#include "support/sample_projects.h"
#include "support/scripted_console.h"

namespace pna::test {
namespace {

// ---------------------------------------------------------------- the report

struct PipeRow {
    std::string from, to;  // orientation of the printed flow
    double diam_mm = 0, c = 0, length = 0;
    double flow = 0;  // m3/s, from the printed L/s
    bool no_c = false;
};

struct Position {
    std::string from, to;
    bool device = false;
    std::optional<double> end_grade;   // printed grade of the end node
    std::optional<double> end_static;  // its static level (static head + ground height)
};

struct Route {
    int number = 0;
    std::optional<double> start_grade;
    std::vector<Position> positions;
    bool closed() const {
        return !positions.empty() && positions.back().to == positions.front().from;
    }
};

struct CaseReport {
    std::vector<PipeRow> pipes;
    std::vector<Route> routes;
};

std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    return t;
}

std::optional<double> number(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end != '\0') return std::nullopt;
    return v;
}

// The hydraulic report's pipe tables and route listings, by case name.
std::map<std::string, CaseReport> read_report(const std::vector<std::string>& lines,
                                              std::vector<std::string>* order = nullptr) {
    std::map<std::string, CaseReport> cases;
    enum class Mode { None, Pipes, Routes } mode = Mode::None;
    bool want_case = false;
    std::string current;
    enum class Next { Start, End, Any } next = Next::Any;
    for (const std::string& line : lines) {
        if (line.find("水　理　計　算　書") != std::string::npos) {
            mode = Mode::None;
            want_case = true;
            continue;
        }
        if (line.find("事業名") != std::string::npos) {  // a page of another report
            mode = Mode::None;
            continue;
        }
        const auto t = tokens(line);
        if (t.empty()) continue;
        if (want_case) {
            current = line.substr(line.find_first_not_of(' '));
            want_case = false;
            if (order && std::find(order->begin(), order->end(), current) == order->end())
                order->push_back(current);
            continue;
        }
        if (line.find("［管 路 デ - タ］") != std::string::npos) {
            mode = Mode::Pipes;
            continue;
        }
        if (line.find("［節 点 デ - タ］") != std::string::npos) {
            mode = Mode::None;
            continue;
        }
        if (line.find("節点番号") != std::string::npos) {
            mode = Mode::Routes;
            continue;
        }
        if (mode == Mode::None) continue;
        if (t[0].starts_with("*") || t[0].starts_with("(") || t[0] == "始点" || t[0] == "NO")
            continue;
        CaseReport& cr = cases[current];
        if (mode == Mode::Pipes) {
            // from, to, diameter, [C], length, flow, velocity, gradient, loss
            if (t.size() != 8 && t.size() != 9) continue;
            PipeRow p;
            p.from = t[0];
            p.to = t[1];
            p.no_c = t.size() == 8;
            size_t i = 2;
            p.diam_mm = number(t[i++]).value();
            if (!p.no_c) p.c = number(t[i++]).value();
            p.length = number(t[i++]).value();
            p.flow = number(t[i]).value() / 1000.0;
            cr.pipes.push_back(p);
        } else if (mode == Mode::Routes) {
            if (line.find("管網 = NO") != std::string::npos) {
                Route r;
                r.number = std::stoi(line.substr(line.find("NO") + 2));
                cr.routes.push_back(r);
                next = Next::Start;
                continue;
            }
            Route& r = cr.routes.back();
            const bool device = line.find("ブ-スタ-ポンプ") != std::string::npos ||
                                line.find("減圧弁") != std::string::npos;
            if (device || t.size() >= 9) {
                // A position: its start and end node names lead the line.
                Position p;
                p.device = device;
                p.from = t[0];
                p.to = t[1];
                r.positions.push_back(p);
                next = Next::End;
                continue;
            }
            if (t.size() == 4 &&
                number(t[0])) {  // grade, ground height, static head, effective head
                if (next == Next::Start) r.start_grade = number(t[0]);
                if (next == Next::End) {
                    r.positions.back().end_grade = number(t[0]);
                    r.positions.back().end_static = *number(t[2]) + *number(t[1]);
                }
                next = Next::Any;  // a start line repeated at a page break
            }
        }
    }
    return cases;
}

// The closure error of every loop in the last pass of each balancing, from the
// progress lines ("修正回数  = n  管網番号 = l  計算精度  (Σh) = ｜x｜"), one
// map per case in the order the cases ran; a case begins where the count of
// corrections starts again.
std::vector<std::map<int, double>> last_pass_closures(const std::vector<std::string>& lines) {
    std::vector<std::map<int, double>> cases;
    double last_count = 1e300;
    for (const std::string& line : lines) {
        if (!line.starts_with("修正回数")) continue;
        const auto t = tokens(line);
        // 修正回数 = n 管網番号 = l 計算精度 (Σh) = ｜x｜
        const double count = std::stod(t.at(2));
        const int loop = std::stoi(t.at(5));
        std::string x = t.at(9);
        x = x.substr(std::string("｜").size(), x.size() - 2 * std::string("｜").size());
        if (count < last_count && loop == 1) cases.emplace_back();
        last_count = count;
        cases.back()[loop] = std::stod(x);
    }
    return cases;
}

// ------------------------------------------------------------- the equations

struct Pipe {
    std::string from, to;
    double d = 0, c = 0, length = 0;  // m, -, m
    bool weston = false;
};

// Head loss along the pipe for the flow q (m3/s, signed): Weston's formula for
// water-supply pipes of at most 55 mm, Hazen-Williams for every other pipe.
double head_loss(const Pipe& p, double q) {
    const double a = std::fabs(q);
    double h;
    if (p.weston) {
        const double v = a / (0.7853975 * p.d * p.d);
        h = v == 0 ? 0
                   : (0.0126 + (0.01739 - 0.1087 * p.d) / std::sqrt(v)) * (p.length / p.d) * v * v /
                         19.6;
    } else {
        h = 10.666 * std::pow(p.c, -1.85) * std::pow(p.d, -4.87) * std::pow(a, 1.85) * p.length;
    }
    return q < 0 ? -h : h;
}

// d h / d q (never negative).
double head_loss_slope(const Pipe& p, double q) {
    const double a = std::fabs(q);
    if (p.weston) {
        const double area = 0.7853975 * p.d * p.d;
        const double v = a / area;
        // h = (L/D)/19.6 * (0.0126 v^2 + b v^1.5), b = 0.01739 - 0.1087 D
        return (p.length / p.d) / 19.6 *
               (2 * 0.0126 * v + 1.5 * (0.01739 - 0.1087 * p.d) * std::sqrt(v)) / area;
    }
    return 1.85 * 10.666 * std::pow(p.c, -1.85) * std::pow(p.d, -4.87) * std::pow(a, 0.85) *
           p.length;
}

// The closed loops as (pipe, sign) terms over a set of pipes; flows are kept
// continuous by moving only loop flows.
struct Network {
    std::vector<Pipe> pipes;
    std::vector<std::vector<std::pair<size_t, int>>> loops;

    std::vector<double> residual(const std::vector<double>& q) const {
        std::vector<double> r;
        for (const auto& loop : loops) {
            double s = 0;
            for (auto [p, sign] : loop) s += sign * head_loss(pipes[p], q[p]);
            r.push_back(s);
        }
        return r;
    }
    std::vector<std::vector<double>> jacobian(const std::vector<double>& q) const {
        const size_t n = loops.size();
        std::vector<double> slope(pipes.size());
        for (size_t p = 0; p < pipes.size(); ++p) slope[p] = head_loss_slope(pipes[p], q[p]);
        std::vector<std::vector<double>> j(n, std::vector<double>(n));
        for (size_t a = 0; a < n; ++a)
            for (auto [pa, ga] : loops[a])
                for (size_t b = 0; b < n; ++b)
                    for (auto [pb, gb] : loops[b])
                        if (pa == pb) j[a][b] += ga * gb * slope[pa];
        return j;
    }
    std::vector<double> shifted(std::vector<double> q, const std::vector<double>& x,
                                double step) const {
        for (size_t l = 0; l < loops.size(); ++l)
            for (auto [p, sign] : loops[l]) q[p] += step * sign * x[l];
        return q;
    }
    // Largest loop residual relative to the loop's sum of |h|.
    double relative_residual(const std::vector<double>& q) const {
        double worst = 0;
        const auto r = residual(q);
        for (size_t l = 0; l < loops.size(); ++l) {
            double scale = 0;
            for (auto [p, sign] : loops[l]) scale += std::fabs(head_loss(pipes[p], q[p]));
            worst = std::max(worst, std::fabs(r[l]) / std::max(scale, 1e-300));
        }
        return worst;
    }
    // Newton's method on the loop equations from continuous flows q, with the
    // step halved while it does not reduce the residuals; to a relative 1e-10.
    std::vector<double> exact(std::vector<double> q) const {
        auto norm = [&](const std::vector<double>& v) {
            double s = 0;
            for (double x : residual(v)) s += x * x;
            return s;
        };
        for (int it = 0; it < 200 && relative_residual(q) > 1e-10; ++it) {
            std::vector<double> r = residual(q);
            for (double& v : r) v = -v;
            const std::vector<double> dx = test::solve_linear(jacobian(q), r);
            double step = 1;
            const double before = norm(q);
            std::vector<double> next = shifted(q, dx, step);
            while (norm(next) >= before && step > 1e-6) next = shifted(q, dx, step /= 2);
            q = next;
        }
        return q;
    }
};

// ---------------------------------------------------------------- the check

std::string pair_key(const std::string& a, const std::string& b) {
    return a < b ? a + "\n" + b : b + "\n" + a;
}

struct Expectation {
    int project_kind = 1;
    double closure_tol = 0;
    double low_water_level = 0;
    // Flows continuous with the node demands, from outside the report (a
    // generated network): m3/s along (from, to) by pair key; empty = start
    // from the printed flows.
    std::map<std::string, std::pair<std::string, double>> start_flows;
    // Node demands (m3/s) to check the printed flows' continuity against.
    std::map<std::string, double> demands;
    std::string source;
};

// A pipe of the report's pipe table as the equations take it; small pipes of a
// water-supply project take Weston's formula.
Pipe pipe_of(const PipeRow& row, bool water_supply) {
    Pipe p;
    p.from = row.from;
    p.to = row.to;
    p.d = static_cast<float>(row.diam_mm / 1000.0);
    p.c = row.c;
    p.length = row.length;
    p.weston = water_supply && static_cast<float>(p.d) <= 0.055f;
    return p;
}

// Checks one case of the report; returns the number of loop equations solved.
size_t check_case(const std::string& name, const CaseReport& cr, const Expectation& e,
                  const std::map<int, double>& closures) {
    SCOPED_TRACE("case " + name);
    Network net;
    std::map<std::string, size_t> index;
    std::vector<double> printed;
    for (const PipeRow& row : cr.pipes) {
        const Pipe p = pipe_of(row, e.project_kind == 1);
        EXPECT_EQ(row.no_c, p.weston) << p.from << "-" << p.to;
        index[pair_key(p.from, p.to)] = net.pipes.size();
        net.pipes.push_back(p);
        printed.push_back(row.flow);
    }
    auto sign_of = [&](size_t p, const std::string& from) {
        return net.pipes[p].from == from ? 1 : -1;
    };
    std::vector<double> closure;  // of each closed loop in the last pass
    for (const Route& r : cr.routes) {
        if (!r.closed()) continue;
        closure.push_back(closures.at(r.number));
        std::vector<std::pair<size_t, int>> loop;
        for (const Position& pos : r.positions) {
            const size_t p = index.at(pair_key(pos.from, pos.to));
            loop.push_back({p, sign_of(p, pos.from)});
        }
        net.loops.push_back(loop);
    }

    // Starting flows: the generated network's own, or the printed ones.
    std::vector<double> start = printed;
    if (!e.start_flows.empty()) {
        for (size_t p = 0; p < net.pipes.size(); ++p) {
            const auto& [from, q] = e.start_flows.at(pair_key(net.pipes[p].from, net.pipes[p].to));
            start[p] = from == net.pipes[p].from ? q : -q;
        }
    }
    const std::vector<double> exact = net.exact(start);
    EXPECT_LE(net.relative_residual(exact), 1e-10);

    // Tolerance of each flow. The balancing takes the loops in turn and passes
    // on from a loop once its closure error (the sum of its head losses) is
    // at most closure_tol; every pass corrects every loop, so an earlier loop
    // may end above closure_tol, and the last correction, made after the last
    // closure errors c were measured, shifts the neighbours' sums too. To
    // first order loop l's correction cancels its own c(l) and moves loop k's
    // sum by J(k,l)/J(l,l) c(l), so the loop sums of the final flows are at most
    //   a(k) = max(closure_tol, c(k) + sum_{l != k} |J(k,l)/J(l,l)| c(l)),
    // c(k) standing for the curvature left over. Loop sums r move the flows by
    // G r, G = B J^-1 (B pipes by loops, J the loop Jacobian at the exact
    // solution). The printed flows are rounded to 1e-6 m3/s (0.001 L/s),
    // which shifts a loop sum by up to 5e-7 sum |dh/dq| more. So
    //   tol(p) = 5e-7 + sum_l |G(p,l)| (1.5 a(l) + 5e-7 sum_{p in l} |dh/dq|),
    // the factor 1.5 allowing for the curvature of h over that distance.
    const size_t L = net.loops.size();
    const auto J = net.jacobian(exact);
    std::vector<std::vector<double>> inv(L);
    for (size_t l = 0; l < L; ++l) {
        std::vector<double> unit(L);
        unit[l] = 1;
        inv[l] = test::solve_linear(J, unit);  // column l of J^-1
    }
    std::vector<double> allowed(L), loop_allowance(L);
    for (size_t k = 0; k < L; ++k) {
        double a = closure[k];
        for (size_t l = 0; l < L; ++l)
            if (l != k) a += std::fabs(J[k][l] / J[l][l]) * closure[l];
        allowed[k] = std::max(e.closure_tol, a);
        double slopes = 0;
        for (auto [p, sign] : net.loops[k]) slopes += head_loss_slope(net.pipes[p], exact[p]);
        loop_allowance[k] = 1.5 * allowed[k] + 5e-7 * slopes;
    }
    std::vector<double> tol(net.pipes.size(), 5e-7);
    for (size_t p = 0; p < net.pipes.size(); ++p) {
        for (size_t b = 0; b < L; ++b) {
            double g = 0;  // G(p, b) = sum_a B(p, a) J^-1(a, b)
            for (size_t a = 0; a < L; ++a)
                for (auto [pa, ga] : net.loops[a])
                    if (pa == p) g += ga * inv[b][a];
            tol[p] += std::fabs(g) * loop_allowance[b];
        }
        EXPECT_NEAR(printed[p], exact[p], tol[p])
            << "pipe " << net.pipes[p].from << "-" << net.pipes[p].to;
    }
    // The printed flows close every loop within the tolerance (and their rounding).
    const auto r = net.residual(printed);
    for (size_t l = 0; l < L; ++l)
        EXPECT_LE(std::fabs(r[l]), allowed[l] + (loop_allowance[l] - 1.5 * allowed[l]))
            << "loop " << l + 1;

    // Continuity at every node whose pipes the report shows.
    if (!e.demands.empty()) {
        std::map<std::string, double> net_in;
        std::map<std::string, int> printed_pipes;
        for (size_t p = 0; p < net.pipes.size(); ++p) {
            net_in[net.pipes[p].to] += printed[p];
            net_in[net.pipes[p].from] -= printed[p];
            ++printed_pipes[net.pipes[p].to];
            ++printed_pipes[net.pipes[p].from];
        }
        for (const auto& [node, demand] : e.demands) {
            if (node == e.source || !net_in.count(node)) continue;
            // Every pipe of the node printed? (a pipe of no loop is not)
            if (printed_pipes[node] !=
                static_cast<int>(
                    std::count_if(e.start_flows.begin(), e.start_flows.end(), [&](const auto& kv) {
                        const std::string& k = kv.first;
                        return k.starts_with(node + "\n") || k.ends_with("\n" + node);
                    })))
                continue;
            // Each printed flow is within 5e-7 of the program's.
            EXPECT_NEAR(net_in[node], demand, 5e-7 * printed_pipes[node] + 1e-9) << "node " << node;
        }
    }

    // Grades: the loss walk from the source with the exact head losses. Loop 1
    // starts at LWL; a later loop continues from the first earlier end node
    // equal to its start (adding its first loss unrounded), else from LWL;
    // every other loss is added rounded to the millimetre. Each step may
    // differ from the program's by the rounding (0.5 mm) and by the loss of
    // a flow within its tolerance; the print rounds by 0.5 mm more. A device
    // changes the grades from its node on: the walk stops there.
    struct Reached {
        std::string node;
        std::optional<double> cum, slack;
    };
    std::vector<Reached> ends;
    for (const Route& r : cr.routes) {
        std::optional<double> cum = 0.0, slack = 0.0;
        bool joined = false;
        for (const Reached& x : ends)
            if (x.node == r.positions.front().from) {
                cum = x.cum;
                slack = x.slack;
                joined = true;
                break;
            }
        if (cum && r.start_grade) {
            EXPECT_NEAR(*r.start_grade, e.low_water_level - *cum, *slack + 5e-4)
                << "loop " << r.number << " start";
        }
        for (size_t k = 0; k < r.positions.size(); ++k) {
            const Position& pos = r.positions[k];
            if (pos.device) cum.reset();
            if (cum) {
                const size_t p = index.at(pair_key(pos.from, pos.to));
                const int sign = sign_of(p, pos.from);
                const double h = sign * head_loss(net.pipes[p], exact[p]);
                const bool unrounded = k == 0 && joined;
                *cum += unrounded ? h : std::floor(h * 1000 + 0.5) / 1000;
                *slack +=
                    (unrounded ? 0 : 5e-4) + head_loss_slope(net.pipes[p], exact[p]) * 2 * tol[p];
                const bool loop_end = r.closed() && k + 1 == r.positions.size();
                // A grade of 10 km or more does not fit its mask "####0.##0" and
                // is printed without its leftmost digits: not comparable.
                const bool fits = std::fabs(e.low_water_level - *cum) < 9999.9995;
                if (pos.end_grade && !loop_end && fits) {
                    EXPECT_NEAR(*pos.end_grade, e.low_water_level - *cum, *slack + 5e-4)
                        << "loop " << r.number << " position " << k + 1 << " (" << pos.from << " - "
                        << pos.to << ")";
                }
            }
            ends.push_back({pos.to, cum, slack});
        }
    }
    return L;
}

// Runs the data file and checks every case of its report.
void check_run(const std::string& text, const Expectation& e, size_t expected_cases) {
    const RunResult run = run_data(text);
    ASSERT_EQ(run.reason, RunEnd::Reason::Normal) << run.diagnostic;
    std::vector<std::string> order;
    const auto cases = read_report(run.report, &order);
    ASSERT_EQ(cases.size(), expected_cases);
    // The reported cases are those of the last pass, in the order they ran.
    const auto closures = last_pass_closures(run.lines);
    ASSERT_GE(closures.size(), expected_cases);
    for (size_t i = 0; i < order.size(); ++i) {
        const CaseReport& cr = cases.at(order[i]);
        ASSERT_FALSE(cr.pipes.empty()) << order[i];
        ASSERT_FALSE(cr.routes.empty()) << order[i];
        const auto& c = closures[closures.size() - expected_cases + i];
        // The loop that ended the balancing met the tolerance.
        double last = 0;
        for (const Route& r : cr.routes)
            if (r.closed()) last = c.at(r.number);
        EXPECT_LE(last, e.closure_tol) << order[i];
        check_case(order[i], cr, e, c);
    }
}

// Control items of a data file (kind, closure tolerance, LWL), read from its
// first two sections: fields end at commas and line ends, "*" ends a header.
Expectation control_items(const std::string& text) {
    std::vector<std::string> fields;
    std::string f;
    for (char ch : text) {
        if (ch == ',' || ch == '\n') {
            while (!f.empty() && (f.back() == '\r' || f.back() == ' ')) f.pop_back();
            fields.push_back(f.substr(std::min(f.find_first_not_of(' '), f.size())));
            f.clear();
        } else {
            f += ch;
        }
    }
    const size_t first =
        static_cast<size_t>(std::find(fields.begin(), fields.end(), "*") - fields.begin());
    const size_t second = static_cast<size_t>(
        std::find(fields.begin() + static_cast<long>(first) + 1, fields.end(), "*") -
        fields.begin());
    Expectation e;
    e.project_kind = std::stoi(fields.at(first + 1));
    e.closure_tol = std::stod(fields.at(second + 1));
    e.low_water_level = std::stod(fields.at(second + 3));
    return e;
}

// The flows of a generated network continuous with its given node flows (case
// 1): a breadth-first tree from the source carries every node's demand, the
// other pipes start empty. Independent of the program's starting distribution.
Expectation from_project(const Project& p) {
    Expectation e;
    e.project_kind = p.project_kind;
    e.closure_tol = p.closure_tol;
    e.low_water_level = p.low_water_level;
    e.source = p.records.front().node;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>>
        adjacent;  // node -> (other, key)
    for (const auto& r : p.records)
        for (size_t j = 0; j < 3; ++j)
            if (r.diam[j] > 0 && !r.succ[j].empty()) {
                const std::string key = pair_key(r.node, r.succ[j]);
                e.start_flows[key] = {r.node, 0.0};
                adjacent[r.node].push_back({r.succ[j], key});
                adjacent[r.succ[j]].push_back({r.node, key});
            }
    for (const auto& n : p.nodes) e.demands[n.name] = n.case_flow.at(0) / 1000.0;
    std::map<std::string, std::pair<std::string, std::string>> parent;  // node -> (parent, key)
    std::vector<std::string> order{e.source};
    parent[e.source] = {"", ""};
    for (size_t i = 0; i < order.size(); ++i)
        for (const auto& [other, key] : adjacent[order[i]])
            if (!parent.count(other)) {
                parent[other] = {order[i], key};
                order.push_back(other);
            }
    std::map<std::string, double> carried;
    for (size_t i = order.size(); i-- > 1;) {
        const std::string& n = order[i];
        carried[n] += e.demands[n];
        const auto& [up, key] = parent[n];
        e.start_flows[key] = {up, carried[n]};
        carried[up] += carried[n];
    }
    return e;
}

// Open routes down every column below the meshed rows.
void add_chain_routes(Project& p, int rows, int cols, int mesh) {
    for (int c = 0; c < cols; ++c) {
        std::vector<std::string> route;
        for (int r = mesh - 1; r < rows; ++r) route.push_back(std::to_string(r * cols + c + 1));
        p.loops.push_back(route);
    }
}

TEST(IndependentCheck, GeneratedGridsAgreeWithTheExactSolution) {
    struct Grid {
        int rows, cols, mesh;
        float tol;
        bool weston;
    } grids[] = {
        {2, 2, 0, 0.001f, false},  // one loop
        {3, 5, 0, 0.001f, false},   {6, 7, 0, 0.0005f, false},
        {12, 12, 0, 0.001f, false},  // 121 loops
        {7, 4, 4, 0.001f, false},    // meshed rows above open routes
        {3, 4, 0, 0.001f, true},     // 50 mm pipes: Weston's formula
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(std::to_string(g.rows) + " x " + std::to_string(g.cols));
        GridOptions o;
        o.closure_tol = g.tol;
        o.mesh_rows = g.mesh;
        o.progress_detail = 1;  // the closure errors of the passes
        Project p = grid_project(g.rows, g.cols, o);
        p.print_selection = 3;
        if (g.mesh) add_chain_routes(p, g.rows, g.cols, g.mesh);
        if (g.weston)  // small pipes at about 1 m/s, mixed with two 75 mm ones
            for (auto& r : p.records)
                for (auto& dm : r.diam)
                    if (dm > 0) dm = r.node == "1" ? 75 : 50;
        const Expectation e = from_project(p);
        // The generated flows are continuous with the demands.
        check_run(data_file_text(p), e, 1);
    }
}

// A grid whose pipes take diameters between 75 and 400 mm drawn from a fixed
// sequence (the raw output of a seeded Mersenne twister, the same on every
// platform).
Project mixed_grid(int rows, int cols, unsigned seed) {
    GridOptions o;
    o.progress_detail = 1;
    Project p = grid_project(rows, cols, o);
    p.print_selection = 3;
    const float sizes[] = {75, 100, 150, 200, 250, 300, 350, 400};
    std::mt19937 draw(seed);
    for (auto& r : p.records)
        for (auto& dm : r.diam)
            if (dm > 0) dm = sizes[draw() % 8];
    return p;
}

// A mixed grid (25 loops) that 50000 passes of corrections leave open;
// Newton's method closes it in 3 steps from there.
constexpr int kMixedRows = 6, kMixedCols = 6;
constexpr unsigned kMixedSeed = 3;

TEST(IndependentCheck, GridTheCorrectionsCannotCloseIsSolvedByNewton) {
    const Project p = mixed_grid(kMixedRows, kMixedCols, kMixedSeed);
    const RunResult run = run_data(data_file_text(p));
    ASSERT_EQ(run.reason, RunEnd::Reason::Normal) << run.diagnostic;
    // The corrections did not close within their bound: the progress list
    // says the case went on by Newton's method, and how it ended.
    const auto said = [&](const std::string& text) {
        return std::find_if(run.lines.begin(), run.lines.end(), [&](const std::string& l) {
                   return l.find(text) != std::string::npos;
               }) != run.lines.end();
    };
    EXPECT_TRUE(said("50000 回の修正で閉合しないため、同じ閉合方程式をニュートン法で解きます"));
    EXPECT_TRUE(said("全閉合管網の閉合誤差が計算精度 0.001 m 以下になりました"));
    // Every closed loop within the tolerance at the end.
    const auto closures = last_pass_closures(run.lines);
    ASSERT_EQ(closures.size(), 1u);
    EXPECT_EQ(closures[0].size(), static_cast<size_t>((kMixedRows - 1) * (kMixedCols - 1)));
    for (const auto& [loop, c] : closures[0]) EXPECT_LE(c, p.closure_tol) << "loop " << loop;
    // The report says so in one line under the case name of the first page.
    const auto name = std::find_if(run.report.begin(), run.report.end(), [](const std::string& l) {
        return l.find_first_not_of(' ') == 94 && l.substr(94) == "平常時";
    });
    ASSERT_NE(name, run.report.end());
    ASSERT_NE(name + 1, run.report.end());
    EXPECT_NE(
        (name + 1)->find("ハーディ・クロス法が 50000 回の修正で閉合しないため、流量はニュートン法"),
        std::string::npos)
        << *(name + 1);
    EXPECT_EQ(std::count_if(
                  run.report.begin(), run.report.end(),
                  [](const std::string& l) { return l.find("ニュートン法") != std::string::npos; }),
              1);
    // Flows, continuity and grades against the independent solution.
    check_run(data_file_text(p), from_project(p), 1);
}

TEST(IndependentCheck, ExamplesAgreeWithTheExactSolutionInEveryCase) {
    struct Example {
        const char* name;
        size_t cases;
    } examples[] = {{"minimal", 1}, {"water-supply", 3}, {"agricultural", 4}};
    for (const Example& ex : examples) {
        SCOPED_TRACE(ex.name);
        std::string text = read_bytes(test::example_data(ex.name));
        // Write the closure errors of the passes (item 8 of control record
        // 1); the minimal example also asks for every table (item 9).
        const std::string head = std::string(ex.name) == "minimal"        ? "1,0,2,1,1,0,0,"
                                 : std::string(ex.name) == "water-supply" ? "1,2,7,0,1,75,75,"
                                                                          : "2,3,6,0,0,75,75,";
        const size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos);
        text.replace(at + head.size(), 3, "1,3");
        check_run(text, control_items(text), ex.cases);
    }
}

// ------------------------------------------------- devices on closed loops

// The water-supply example with a reducing valve at node 3 (-76 m: the pipe
// 2-3 of the closed loop 2-3-7-6) and a booster pump at node 10 (79 m: the
// pipe 6-10 of the closed loop 6-7-11-10, which the loop as written runs
// against its record), beside its pump and valve on routes.
std::string with_loop_devices(bool reversed, bool swapped) {
    std::string text = read_bytes(test::example_data("water-supply"));
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    replace("0.001,85,80,3,2,2", "0.001,85,80,3,2,4");
    replace("1,2,7,0,1,75,75,0,3,", "1,2,7,0,1,75,75,1,3,");  // closure errors of the passes
    replace("27,95\n30,-45",
            swapped ? "27,95\n30,-45\n10,79\n3,-76" : "27,95\n30,-45\n3,-76\n10,79");
    // The closed loops written the other way round, each from the same node.
    const std::vector<std::pair<std::string, std::string>> loops = {
        {"2,3,7,6,2", "2,6,7,3,2"},     {"3,4,8,7,3", "3,7,8,4,3"},
        {"4,5,9,8,4", "4,8,9,5,4"},     {"6,7,11,10,6", "6,10,11,7,6"},
        {"7,8,12,11,7", "7,11,12,8,7"}, {"8,9,13,12,8", "8,12,13,9,8"}};
    if (reversed)
        for (const auto& [as_given, other] : loops) replace(as_given + "\n", other + "\n");
    // Later loops in the other order: both start at nodes of the first.
    if (swapped) {
        const std::string a = reversed ? "6,10,11,7,6" : "6,7,11,10,6";
        const std::string b = reversed ? "7,11,12,8,7" : "7,8,12,11,7";
        replace(a + "\n\n" + b + "\n", b + "\n\n" + a + "\n");
    }
    return text;
}

struct DeviceRunValues {
    std::map<std::string, double> flows;   // m3/s from the smaller node name to the larger
    std::map<std::string, double> grades;  // by node, first printed in the route listing
    std::map<std::string, double> statics;
};

TEST(IndependentCheck, DevicesOnClosedLoopsAgreeWithTheExactSolution) {
    const double hwl = 85, lwl = 80;
    std::vector<DeviceRunValues> runs;
    for (bool reversed : {false, true})
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(reversed ? "loops reversed" : "loops as given") +
                         (swapped ? ", lists swapped" : ""));
            const RunResult run = run_data(with_loop_devices(reversed, swapped));
            ASSERT_EQ(run.reason, RunEnd::Reason::Normal) << run.diagnostic;
            std::vector<std::string> order;
            const auto cases = read_report(run.report, &order);
            ASSERT_EQ(order.size(), 3u);
            const CaseReport& cr = cases.at(order.front());  // the normal case

            // The equations of the report's network with the two devices.
            std::vector<Pipe> pipes;
            std::map<std::string, size_t> index;
            std::vector<double> printed;
            for (const PipeRow& row : cr.pipes) {
                const Pipe p = pipe_of(row, true);
                index[pair_key(p.from, p.to)] = pipes.size();
                pipes.push_back(p);
                printed.push_back(row.flow);
            }
            DeviceEquations eq;
            eq.source_grade = lwl;
            eq.loss = [&](size_t p, double q) { return head_loss(pipes[p], q); };
            for (const Route& r : cr.routes) {
                if (!r.closed()) continue;
                std::vector<std::pair<size_t, int>> loop;
                for (const Position& pos : r.positions) {
                    const size_t p = index.at(pair_key(pos.from, pos.to));
                    loop.push_back({p, pipes[p].from == pos.from ? 1 : -1});
                }
                eq.loops.push_back(loop);
            }
            // Ways from the source "1" over the pipes of the report, through no
            // device (the routes' devices at 27 and 30 end their ways): breadth first.
            const std::set<size_t> device_pipes = {
                index.at(pair_key("2", "3")), index.at(pair_key("6", "10")),
                index.at(pair_key("16", "27")), index.at(pair_key("22", "30"))};
            std::map<std::string, std::vector<std::pair<size_t, int>>> way{{"1", {}}};
            for (bool grew = true; grew;) {
                grew = false;
                for (size_t p = 0; p < pipes.size(); ++p) {
                    if (device_pipes.count(p)) continue;
                    for (int sign : {1, -1}) {
                        const std::string& a = sign > 0 ? pipes[p].from : pipes[p].to;
                        const std::string& b = sign > 0 ? pipes[p].to : pipes[p].from;
                        if (!way.count(a) || way.count(b)) continue;
                        way[b] = way[a];
                        way[b].push_back({p, sign});
                        grew = true;
                    }
                }
            }
            auto device = [&](const std::string& up, const std::string& node, double setting) {
                DeviceSpec v;
                v.pipe = index.at(pair_key(up, node));
                v.toward = pipes[v.pipe].to == node ? 1 : -1;
                v.setting = std::fabs(setting);
                v.pump = setting > 0;
                v.path = way.at(up);
                return v;
            };
            eq.devices = {device("2", "3", -76), device("6", "10", 79)};
            const auto solutions = eq.solutions(printed, 0.001);
            ASSERT_EQ(solutions.size(), 1u) << "one set of states agrees with its solution";
            const auto& exact = solutions.front();
            // Both act: the valve brings 3 down to 76 m, the pump lifts 10 to 79 m.
            EXPECT_EQ(exact.states[0], Held::Active);
            EXPECT_EQ(exact.states[1], Held::Active);

            // Printed flows: rounded to 0.001 L/s.
            for (size_t p = 0; p < pipes.size(); ++p)
                EXPECT_NEAR(printed[p], exact.q[p], 6e-7) << pipes[p].from << "-" << pipes[p].to;
            // Printed grades: the listing adds the losses rounded to the
            // millimetre along its way, so a node's grade may differ by half a
            // millimetre per section walked (at most 8 here) and its print by
            // half a millimetre more.
            auto exact_grade = [&](const std::string& node) {
                if (node == "3") return 76.0;
                if (node == "10") return 79.0;
                double g = eq.source_grade;
                for (auto [p, sign] : way.at(node)) g -= sign * head_loss(pipes[p], exact.q[p]);
                return g;
            };
            DeviceRunValues values;
            for (const Route& r : cr.routes) {
                for (const Position& pos : r.positions) {
                    if (!pos.end_grade) continue;
                    if (way.count(pos.to) || pos.to == "3" || pos.to == "10") {
                        EXPECT_NEAR(*pos.end_grade, exact_grade(pos.to), 0.0045)
                            << "loop " << r.number << ", node " << pos.to;
                    }
                    values.grades.try_emplace(pos.to, *pos.end_grade);
                    values.statics.try_emplace(pos.to, *pos.end_static);
                }
            }
            for (size_t p = 0; p < pipes.size(); ++p) {
                const bool along = pipes[p].from < pipes[p].to;
                values.flows[pair_key(pipes[p].from, pipes[p].to)] =
                    along ? printed[p] : -printed[p];
            }
            // Static levels: the valve's node and every loop node is reached
            // round the loops from the source without passing the valve, so all
            // stand at HWL; below the route's valve at 30 (-45 m) it is 45 m.
            EXPECT_DOUBLE_EQ(values.statics.at("3"), hwl);
            EXPECT_DOUBLE_EQ(values.statics.at("7"), hwl);
            EXPECT_DOUBLE_EQ(values.statics.at("10"), hwl);
            EXPECT_DOUBLE_EQ(values.statics.at("31"), 45);
            // The old warning is gone; the device note says how the flows were found.
            EXPECT_EQ(std::count_if(run.report.begin(), run.report.end(),
                                    [](const std::string& l) {
                                        return l.find("閉合管網上の加減圧節点を含めて") !=
                                               std::string::npos;
                                    }),
                      3);
            runs.push_back(values);
        }
    // The same numbers whichever way the loops and lists are written: flows
    // to the printed digit, grades within the rounding of the walks.
    ASSERT_EQ(runs.size(), 4u);
    for (size_t k = 1; k < runs.size(); ++k) {
        for (const auto& [pipe, q] : runs[0].flows)
            EXPECT_NEAR(runs[k].flows.at(pipe), q, 1.5e-6) << "variant " << k << " pipe " << pipe;
        for (const auto& [node, g] : runs[0].grades)
            EXPECT_NEAR(runs[k].grades.at(node), g, 0.006) << "variant " << k << " node " << node;
        EXPECT_EQ(runs[k].statics, runs[0].statics) << "variant " << k;
    }
}

}  // namespace
}  // namespace pna::test
