// Balancing a generated grid: continuity, closure and agreement with an exact
// solution of the same head-loss equations.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "solver/case_flows.h"
#include "solver_support.h"
#include "support/linear_solve.h"
#include "support/project.h"
#include "support/sample_projects.h"

namespace pna::test {
namespace {

struct Pipe {
    double coef = 0;  // 10.666 C^-1.85 D^-4.87 L
    double q = 0;     // m3/s along the records
};

// The network as pipes (by section number) and loops of (pipe, sign) terms.
struct Equations {
    std::map<float, Pipe> pipes;
    std::vector<std::vector<std::pair<float, int>>> loops;

    double h(float sec, double q) const {
        const double v = pipes.at(sec).coef * std::pow(std::fabs(q), 1.85);
        return q < 0 ? -v : v;
    }
    std::vector<double> residual(const std::map<float, double>& q) const {
        std::vector<double> r;
        for (const auto& loop : loops) {
            double s = 0;
            for (auto [sec, sign] : loop) s += sign * h(sec, q.at(sec));
            r.push_back(s);
        }
        return r;
    }
    std::vector<std::vector<double>> jacobian(const std::map<float, double>& q) const {
        const size_t n = loops.size();
        std::vector<std::vector<double>> j(n, std::vector<double>(n));
        for (size_t a = 0; a < n; ++a)
            for (auto [sa, ga] : loops[a])
                for (size_t b = 0; b < n; ++b)
                    for (auto [sb, gb] : loops[b])
                        if (sa == sb)
                            j[a][b] += ga * gb * 1.85 * pipes.at(sa).coef *
                                       std::pow(std::fabs(q.at(sa)), 0.85);
        return j;
    }
    // Adds loop flows x around the loops.
    std::map<float, double> shifted(std::map<float, double> q, const std::vector<double>& x) const {
        for (size_t l = 0; l < loops.size(); ++l)
            for (auto [sec, sign] : loops[l]) q[sec] += sign * x[l];
        return q;
    }
};

TEST(GridBalancing, ContinuityClosureAndTheExactSolution) {
    Project p = grid_project(6, 7);  // 42 nodes, 30 loops, 71 pipes
    SolverRun s(p);
    s.d.case_no = 1;
    solve_case_flows(s.run);
    const Tables& d = s.d;
    const int L = d.loops.loop_count;
    ASSERT_EQ(L, 30);

    // Each pipe's flow along the records, from its owning (first) entry.
    Equations eq;
    std::map<float, double> balanced;
    eq.loops.resize(static_cast<size_t>(L));
    for (int l = 1; l <= L; ++l) {
        for (int k = 1; k <= d.loops.secs(l); ++k) {
            const float sec = d.loops.loop_sec_no(l, k);
            const int sign = d.loops.loop_dir(l, k) == 0 ? 1 : -1;
            eq.loops[static_cast<size_t>(l - 1)].push_back({sec, sign});
            if (!balanced.count(sec)) {
                balanced[sec] = sign * d.case_state.loop_flow(l, k);
                eq.pipes[sec].coef = 10.666 * std::pow(double(d.case_state.loop_c(l, k)), -1.85) *
                                     std::pow(double(d.loops.loop_diam(l, k)), -4.87) *
                                     d.loops.loop_length(l, k);
            }
        }
    }

    // Continuity at every node but the source: what arrives less what leaves
    // is the node's given flow. The starting flows are 32-bit sums (a unit in
    // the last place is 4e-9 m3/s at the 0.06 m3/s of the largest pipe) and the
    // corrections add the same amount into and out of every node; 1e-7 m3/s
    // allows a few dozen such roundings.
    for (int n = 2; n <= d.network.nodes(); ++n) {
        double net = 0;
        for (int m = 1; m <= ix(d.network.link_in_count(n)); ++m)
            net += balanced.at(d.loops.in_sec_no(n, m));
        for (int j = 1; j <= ix(d.network.link_out_count(n)); ++j)
            net -= balanced.at(d.loops.out_sec_no(n, j));
        EXPECT_NEAR(net, d.network.node_case_flow(n, 1) / 1000.0, 1e-7)
            << "node " << d.loops.node_name(n);
    }

    // The last loop's closure (from the head losses of the last pass) is
    // within the tolerance, and so is every loop's sum with the final flows.
    double last = 0;
    for (int k = 1; k <= d.loops.secs(L); ++k) last += d.case_state.loop_head_loss(L, k);
    EXPECT_LE(std::fabs(last), d.control.closure_tol);
    const std::vector<double> r = eq.residual(balanced);
    double r_max = 0;
    for (double v : r) r_max = std::max(r_max, std::fabs(v));
    EXPECT_LE(r_max, d.control.closure_tol);

    // Exact solution: Newton on the loop equations from the balanced flows
    // (continuity is kept by adding loop flows).
    std::map<float, double> exact = balanced;
    for (int it = 0; it < 30; ++it) {
        std::vector<double> rr = eq.residual(exact);
        for (double& v : rr) v = -v;
        exact = eq.shifted(exact, test::solve_linear(eq.jacobian(exact), rr));
    }
    for (double v : eq.residual(exact)) ASSERT_LT(std::fabs(v), 1e-12);

    // Loop residuals of at most r_max move a pipe's flow by at most
    // sum_l |(B^T J^-1)_pl| * r_max to first order: that bound, with half
    // again for the curvature of h, is the tolerance of the comparison.
    const auto J = eq.jacobian(exact);
    std::vector<std::vector<double>> inv(static_cast<size_t>(L));
    for (int l = 0; l < L; ++l) {
        std::vector<double> e(static_cast<size_t>(L));
        e[static_cast<size_t>(l)] = 1;
        inv[static_cast<size_t>(l)] = test::solve_linear(J, e);  // column l of J^-1
    }
    for (const auto& [sec, q] : balanced) {
        double gain = 0;
        for (int b = 0; b < L; ++b) {
            double m = 0;  // (B^T J^-1)_{pipe, b}
            for (int a = 0; a < L; ++a)
                for (auto [sa, ga] : eq.loops[static_cast<size_t>(a)])
                    if (sa == sec) m += ga * inv[static_cast<size_t>(b)][static_cast<size_t>(a)];
            gain += std::fabs(m);
        }
        const double tol = 1.5 * gain * r_max + 1e-9;
        EXPECT_NEAR(q, exact.at(sec), tol) << "section " << sec;
    }
}

}  // namespace
}  // namespace pna::test
