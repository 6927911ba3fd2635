// Loop balancing: the flow set-up that turns the section flows of the demand
// step into signed loop flows, and the Hardy-Cross balancing balance_loops
// with Hazen-Williams head losses (Weston's formula for small water-supply
// pipes).
#include "solver/loop_balancing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "io/location.h"
#include "model/hydraulics.h"
#include "model/project_rules.h"
#include "model/run.h"
#include "solver/loop_incidence.h"

namespace pna {

namespace {

Location section_at(const Tables& d, int l, int k) {
    return Location::loop_section(l, k, d.loops.loop_from(l, k), d.loops.loop_to(l, k));
}

// Where given node flows (flow mode 1) feed a loss too large to hold, the node whose flow
// is the largest of the case, with that flow: the value to look at first.
std::string largest_given_flow(const Tables& d) {
    if (d.control.flow_mode != 1 || d.case_no < 1) return std::string();
    int at = 0;
    for (int n = 1; n <= d.network.nodes(); ++n)
        if (at == 0 || std::fabs(d.network.node_case_flow(n, d.case_no)) >
                           std::fabs(d.network.node_case_flow(at, d.case_no)))
            at = n;
    if (at == 0) return std::string();
    return "。" + describe(Location::of_case(d.case_no)) + " で最も大きな節点流量は" +
           describe(Location::of_node(at, d.network.link_node(at))) + " の " +
           plain_text(d.network.node_case_flow(at, d.case_no)) + " L/s です";
}

}  // namespace

// Flow set-up: signed loop flows and the default coefficients of the case.
void set_up_loop_flows(Run& run) {
    Tables& d = run.tables;
    const int N = d.network.nodes();
    const int L = d.loops.loop_count;

    d.case_state.loop_flow.clear();
    d.case_state.loop_gradient.clear();

    // Each loop section takes the flow of the last arriving slot (every
    // node, slots 1 to 3) that carries its section number.
    const NetworkIndex& index = d.loops.index;
    for (int l = 1; l <= L; ++l) {
        const int cnt = d.loops.secs(l);
        for (int k = 1; k <= cnt; ++k) {
            const auto& arriving = index.arriving_any_slot(d.loops.section_no(l, k));
            if (!arriving.empty())
                d.case_state.loop_flow(l, k) =
                    d.case_state.in_flow(arriving.back().node, arriving.back().slot);
        }
    }

    // The first leaving slot of each arriving section takes its flow.
    for (int n = 1; n <= N; ++n) {
        const int ins = slot_count(d, d.network.link_in_count(n), n, "入る管路");
        for (int m = 1; m <= ins; ++m) {
            const auto& leaving = index.leaving(d.loops.arriving_section(n, m));
            if (!leaving.empty())
                d.case_state.out_flow(leaving.front().node, leaving.front().slot) =
                    d.case_state.in_flow(n, m);
        }
    }

    // Default coefficients; flows against the loop direction are negative.
    for (int l = 1; l <= L; ++l) {
        const int cnt = d.loops.secs(l);
        for (int k = 1; k <= cnt; ++k) {
            d.case_state.loop_c(l, k) = default_pipe_c(d.control.project_kind, d.catalogue);
            if (d.loops.loop_dir(l, k) == 1)
                d.case_state.loop_flow(l, k) = -d.case_state.loop_flow(l, k);
        }
    }

    // A section shared with an earlier loop carries the negated flow of
    // its first earlier entry.
    for (int l = 1; l <= L; ++l) {
        const int cnt = d.loops.secs(l);
        for (int k = 1; k <= cnt; ++k) {
            const auto& e = index.owner(l, k);
            if (e.loop != 0) d.case_state.loop_flow(l, k) = -d.case_state.loop_flow(e.loop, e.pos);
        }
    }
}

namespace {

// The balancing's view of one loop section: what stays fixed during one
// balancing (the formula and its coefficient) and the entries it shares.
struct Section {
    int l = 0;
    int k = 0;
    int owner_l = 0;  // first entry in an earlier loop, 0 when this entry owns the section
    int owner_k = 0;
    int later_l = 0;  // first entry in a later loop, 0 when none
    bool weston = false;
    double hw_coef = 0;   // Hazen-Williams resistance
    double len = 0;       // m
    double area = 0;      // flow area (Weston)
    double weston_a = 0;  // Weston's diameter term
    double len_over_d = 0;
    // The section's entries in the loop tables, which keep their bounds for
    // the whole balancing.
    double* q = nullptr;
    double* h = nullptr;
    float* v = nullptr;
    const double* owner_q = nullptr;
    const double* owner_h = nullptr;
};

struct Work {
    std::vector<float> closure;     // loop_closure
    std::vector<float> h_total;     // sec_h_running at the last position of each loop
    std::vector<float> correction;  // loop_flow_correction
};

// Solves a x = b in place (a: n x n, row by row; b becomes x) by elimination
// with partial pivoting. False when a pivot is zero or not finite.
bool solve_dense(std::vector<double>& a, std::vector<double>& b, size_t n) {
    for (size_t c = 0; c < n; ++c) {
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[p * n + c])) p = r;
        if (!(std::fabs(a[p * n + c]) > 0) || !std::isfinite(a[p * n + c])) return false;
        if (p != c) {
            for (size_t k = 0; k < n; ++k) std::swap(a[c * n + k], a[p * n + k]);
            std::swap(b[c], b[p]);
        }
        for (size_t r = c + 1; r < n; ++r) {
            const double f = a[r * n + c] / a[c * n + c];
            if (f == 0) continue;
            for (size_t k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
            b[r] -= f * b[c];
        }
    }
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t k = i + 1; k < n; ++k) s -= a[i * n + k] * b[k];
        b[i] = s / a[i * n + i];
        if (!std::isfinite(b[i])) return false;
    }
    return true;
}

}  // namespace

// balance_loops: Hardy-Cross balancing of every loop of the list.
void balance_loops(Run& run) {
    Tables& d = run.tables;
    const int L = d.loops.loop_count;
    const int S = d.loops.max_secs();

    // Sections of every loop in loop and position order, with their shared
    // entries and coefficients, computed once for this balancing.
    const NetworkIndex& links = d.loops.index;
    std::vector<std::vector<Section>> loops(static_cast<size_t>(L) + 1);
    for (int l = 1; l <= L; ++l) {
        const int cnt = d.loops.secs(l);
        auto& secs = loops[static_cast<size_t>(l)];
        secs.resize(static_cast<size_t>(cnt));
        for (int k = 1; k <= cnt; ++k) {
            Section& s = secs[static_cast<size_t>(k - 1)];
            s.l = l;
            s.k = k;
            s.owner_l = links.owner(l, k).loop;
            s.owner_k = links.owner(l, k).pos;
            s.later_l = links.later(l, k).loop;
            s.q = &d.case_state.loop_flow(l, k);
            s.h = &d.case_state.loop_head_loss(l, k);
            s.v = &d.case_state.sec_velocity(l, k);
            if (s.owner_l != 0) {
                s.owner_q = &d.case_state.loop_flow(s.owner_l, s.owner_k);
                s.owner_h = &d.case_state.loop_head_loss(s.owner_l, s.owner_k);
                continue;
            }
            const float D = d.loops.loop_diam(l, k);
            const float C = d.case_state.loop_c(l, k);
            const double dd = D;
            // A loop section that no pipe of the network records joins (already
            // reported by the entry check) has no diameter to compute with.
            if (d.loops.loop_sec_no(l, k) == 0 && !(D > 0))
                throw LocatedError(section_at(d, l, k),
                                   " を結ぶ管路が管網データにないため、損失水頭を計算できません");
            s.len = d.loops.loop_length(l, k);
            s.weston = is_small_water_pipe(d.control.project_kind, D);
            if (s.weston) {
                s.area = pipe_area(dd);
                s.weston_a = weston_diameter_term(dd);
                s.len_over_d = s.len / dd;
                if (!(D > 0) || !std::isfinite(s.len_over_d))
                    throw LocatedError(
                        section_at(d, l, k),
                        " の管径が " + plain_text(D) + " m のため、損失水頭を計算できません");
            } else {
                s.hw_coef = hazen_williams_resistance(C, dd);
                if (!std::isfinite(s.hw_coef))
                    throw LocatedError(section_at(d, l, k), " の管径 " + plain_text(D) +
                                                                " m、C 値 " + plain_text(C) +
                                                                " では損失水頭を計算できません");
            }
        }
    }

    // Work data.
    Work w;
    w.closure.assign(static_cast<size_t>(L) + 1, 10.0f);
    w.h_total.assign(static_cast<size_t>(L) + 1, 0.0f);
    w.correction.assign(static_cast<size_t>(L) + 1, 0.0f);
    std::vector<float> h_running(static_cast<size_t>(S) + 1);
    std::vector<char> closed_loop(static_cast<size_t>(L) + 1);
    for (int l = 1; l <= L; ++l) closed_loop[static_cast<size_t>(l)] = d.loops.open_route(l) == 0;

    auto head_loss = [&](Section& s) {
        const double q = *s.q;
        const double aq = std::fabs(q);
        double h;
        if (s.weston) {
            const float v = static_cast<float>(aq / s.area);
            *s.v = v;
            h = weston_head_loss(s.weston_a, s.len_over_d, v);
        } else {
            h = hazen_williams_gradient(s.hw_coef, aq) * s.len;
        }
        // The loss is kept as a 32-bit float: beyond its range it could not be
        // stored, let alone printed.
        if (!std::isfinite(h) || std::fabs(h) > std::numeric_limits<float>::max())
            throw LocatedError(section_at(d, s.l, s.k),
                               " の損失水頭が計算できません (流量 " + plain_text(q * 1000.0) +
                                   " L/s)。節点の流量と口径を確かめてください" +
                                   largest_given_flow(d));
        return q < 0 ? -h : h;
    };

    // Head losses and closure errors of every loop with the current flows,
    // written to the progress list when it asks for them.
    auto measure = [&](bool print) {
        for (int l = 1; l <= L; ++l) {
            auto& secs = loops[static_cast<size_t>(l)];
            for (Section& s : secs) {
                if (s.owner_l != 0) {
                    *s.h = -*s.owner_h;
                    *s.q = -*s.owner_q;
                } else {
                    *s.h = head_loss(s);
                }
                h_running[static_cast<size_t>(s.k)] =
                    static_cast<float>(*s.h + h_running[static_cast<size_t>(s.k - 1)]);
            }
            if (!secs.empty()) {
                const float last = h_running[secs.size()];
                w.closure[static_cast<size_t>(l)] =
                    closed_loop[static_cast<size_t>(l)] ? std::fabs(last) : 9e-5f;
                w.h_total[static_cast<size_t>(l)] = last;
            }
            if (print && d.control.progress_detail != 0)
                run.out.put_progress("修正回数  = " + plain_text(d.case_state.correction_count) +
                                     "  管網番号 = " + plain_text(d.loops.loop_id(l)) +
                                     "  計算精度  (Σh) = ｜" +
                                     plain_text(w.closure[static_cast<size_t>(l)]) + "｜");
        }
    };

    const int pass_bound =
        run.balancing_pass_bound > 0 ? run.balancing_pass_bound : kMaxBalancingPasses;
    auto newton_failure = [&]() {
        return "。ニュートン法でも閉合誤差が計算精度 " + plain_text(d.control.closure_tol) +
               " m 以下になりません";
    };
    int passes = 0;
    auto pass = [&]() {
        d.case_state.correction_count += 1;
        ++passes;
        measure(true);
        // Corrections.
        for (int l = 1; l <= L; ++l) {
            const bool closed = closed_loop[static_cast<size_t>(l)];
            const float h_total = w.h_total[static_cast<size_t>(l)];
            float running = 0;  // sec_h_over_q_running
            for (Section& s : loops[static_cast<size_t>(l)]) {
                double& q = *s.q;
                if (q == 0) q = 1e-15;
                if (closed) {
                    const float ratio = static_cast<float>(*s.h / q / 1000.0);
                    running = static_cast<float>(static_cast<double>(ratio) + running);
                }
            }
            if (closed) {
                const float sum = running == 0 ? 1e-15f : running;  // loop_sum_h_over_q
                const float corr =
                    static_cast<float>(-1.0 * h_total / (kHazenWilliamsExponent * sum) / 1000.0);
                if (!std::isfinite(corr))
                    throw LocatedError(
                        Location::of_loop(l),
                        " の流量補正量が計算できません (Σh = " + plain_text(h_total) + ")");
                w.correction[static_cast<size_t>(l)] = corr;
            }
        }
        // Flow update of the closed loops.
        for (int l = 1; l <= L; ++l) {
            if (!closed_loop[static_cast<size_t>(l)]) continue;
            const double corr = w.correction[static_cast<size_t>(l)];
            for (Section& s : loops[static_cast<size_t>(l)]) {
                double& q = *s.q;
                if (s.owner_l != 0) {
                    q = -*s.owner_q;
                } else if (s.later_l != 0) {
                    q = q + corr -
                        static_cast<double>(w.correction[static_cast<size_t>(s.later_l)]);
                } else {
                    q = q + corr;
                }
            }
        }
    };

    // The same loop equations by Newton's method, from the flows the
    // corrections left, when the corrections cannot close the loops within
    // their bound. The unknowns are one loop flow per closed loop, moving the
    // sections the way a correction does: a section owned by loop l that a
    // later loop m shares changes by x(l) - x(m), the sections of the open
    // routes stay, and every shared entry carries the negated flow of its
    // owner. Each step is halved while it does not lower the sum of the
    // squared loop sums; the method ends when one measurement finds every
    // closed loop within the tolerance, as the corrections do.
    auto bound_failure = [&](int l) {
        return describe(Location::of_loop(l)) + " が " + std::to_string(pass_bound) +
               " 回の修正で収束しません (閉合誤差 " +
               plain_text(w.closure[static_cast<size_t>(l)]) + " m)";
    };
    auto finish_by_newton = [&](int stuck) {
        const std::string failure = bound_failure(stuck);
        std::vector<int> unknown(static_cast<size_t>(L) + 1, -1);
        std::vector<int> closed_ids;
        for (int l = 1; l <= L; ++l) {
            const bool empty = loops[static_cast<size_t>(l)].empty();
            if (closed_loop[static_cast<size_t>(l)]) {
                if (empty) throw std::runtime_error(failure);
                unknown[static_cast<size_t>(l)] = static_cast<int>(closed_ids.size());
                closed_ids.push_back(l);
            } else if (!empty && 9e-5f > d.control.closure_tol) {
                throw LocatedError(Location::of_loop(l),
                                   " は開いた経路で、その閉合誤差 9E-05 m は計算精度 " +
                                       plain_text(d.control.closure_tol) + " m 以下になりません");
            }
        }
        const size_t n = closed_ids.size();
        // The sections the unknowns move, with the unknowns of their two loops.
        struct Moved {
            Section* s;
            int a;  // unknown of the owning loop
            int b;  // unknown of the later closed loop sharing it, -1 when none
        };
        std::vector<Moved> moved;
        for (int l : closed_ids)
            for (Section& s : loops[static_cast<size_t>(l)])
                if (s.owner_l == 0)
                    moved.push_back(
                        {&s, unknown[static_cast<size_t>(l)],
                         s.later_l != 0 ? unknown[static_cast<size_t>(s.later_l)] : -1});
        // d h / d q of an owned section (Hazen-Williams or Weston), never
        // zero: a flow at rest counts as 1e-9 m3/s.
        auto slope = [](const Section& s) {
            const double aq = std::max(std::fabs(*s.q), 1e-9);
            if (s.weston)
                return weston_head_loss_slope(s.weston_a, s.len_over_d, s.area, aq / s.area);
            return hazen_williams_gradient_slope(s.hw_coef, aq) * s.len;
        };
        auto sums = [&]() {
            std::vector<double> r(n);
            double norm = 0;
            for (size_t i = 0; i < n; ++i) {
                for (const Section& s : loops[static_cast<size_t>(closed_ids[i])]) r[i] += *s.h;
                norm += r[i] * r[i];
            }
            return std::make_pair(r, norm);
        };
        auto all_within = [&]() {
            for (int l : closed_ids)
                if (w.closure[static_cast<size_t>(l)] > d.control.closure_tol) return false;
            return true;
        };
        run.out.put_progress("   管網計算: " + std::to_string(pass_bound) +
                             " 回の修正で閉合しないため、同じ閉合方程式をニュートン法で解きます");
        measure(false);
        std::vector<double> jac(n * n), base(moved.size());
        int steps = 0;
        for (; !all_within(); ++steps) {
            if (steps >= kMaxNewtonSteps) throw std::runtime_error(failure + newton_failure());
            auto [r, norm] = sums();
            std::fill(jac.begin(), jac.end(), 0.0);
            for (int l : closed_ids) {
                const size_t row = static_cast<size_t>(unknown[static_cast<size_t>(l)]);
                for (const Section& e : loops[static_cast<size_t>(l)]) {
                    const Section& o = e.owner_l == 0 ? e
                                                      : loops[static_cast<size_t>(e.owner_l)]
                                                             [static_cast<size_t>(e.owner_k - 1)];
                    if (!closed_loop[static_cast<size_t>(o.l)]) continue;
                    const double g = (e.owner_l == 0 ? 1.0 : -1.0) * slope(o);
                    jac[row * n + static_cast<size_t>(unknown[static_cast<size_t>(o.l)])] += g;
                    const int b = o.later_l != 0 ? unknown[static_cast<size_t>(o.later_l)] : -1;
                    if (b >= 0) jac[row * n + static_cast<size_t>(b)] -= g;
                }
            }
            std::vector<double> x = r;
            for (double& v : x) v = -v;
            if (!solve_dense(jac, x, n)) throw std::runtime_error(failure + newton_failure());
            for (size_t i = 0; i < moved.size(); ++i) base[i] = *moved[i].s->q;
            double step = 1;
            for (;;) {
                for (size_t i = 0; i < moved.size(); ++i) {
                    const Moved& m = moved[i];
                    const double dx =
                        x[static_cast<size_t>(m.a)] - (m.b >= 0 ? x[static_cast<size_t>(m.b)] : 0);
                    *m.s->q = base[i] + step * dx;
                }
                measure(false);
                if (sums().second < norm) break;
                step /= 2;
                if (step < 1e-9) throw std::runtime_error(failure + newton_failure());
            }
            d.case_state.correction_count += 1;
            measure(true);
        }
        run.out.put_progress("   管網計算: ニュートン法の " + std::to_string(steps) +
                             " 回の反復で全閉合管網の閉合誤差が計算精度 " +
                             plain_text(d.control.closure_tol) + " m 以下になりました");
        if (d.final_pass == 1)
            d.case_state.case_note = "   ハーディ・クロス法が " + std::to_string(pass_bound) +
                                     " 回の修正で閉合しないため、流量はニュートン法 (反復 " +
                                     std::to_string(steps) + " 回) で求めました";
    };

    // Each loop in turn, until its closure error is within the tolerance.
    for (int i = 1; i <= L; ++i) {
        while (w.closure[static_cast<size_t>(i)] > d.control.closure_tol) {
            // A loop without sections keeps its starting closure error.
            if (loops[static_cast<size_t>(i)].empty())
                throw LocatedError(Location::of_loop(i),
                                   " に区間がないため、閉合誤差 " +
                                       plain_text(w.closure[static_cast<size_t>(i)]) +
                                       " m が計算精度 " + plain_text(d.control.closure_tol) +
                                       " m 以下になりません");
            if (d.loops.open_route(i) != 0 && w.closure[static_cast<size_t>(i)] == 9e-5f)
                throw LocatedError(Location::of_loop(i),
                                   " は開いた経路で、その閉合誤差 9E-05 m は計算精度 " +
                                       plain_text(d.control.closure_tol) + " m 以下になりません");
            if (passes >= pass_bound) {
                finish_by_newton(i);
                return;
            }
            pass();
        }
    }

    // The test above never looks back at a loop once it has moved on, and a
    // later loop's corrections change the flows of the loops it shares pipes
    // with: go on passing until one pass finds every closed loop within the
    // tolerance.
    auto open_loop_left = [&]() {
        for (int l = 1; l <= L; ++l)
            if (closed_loop[static_cast<size_t>(l)] &&
                w.closure[static_cast<size_t>(l)] > d.control.closure_tol)
                return l;
        return 0;
    };
    for (int l = open_loop_left(); l != 0; l = open_loop_left()) {
        if (passes >= pass_bound) {
            finish_by_newton(l);
            return;
        }
        pass();
    }
}

}  // namespace pna
