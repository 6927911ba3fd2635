// Loop balancing: the flow set-up that turns the section flows of the demand
// step into signed loop flows, and the Hardy-Cross balancing balance_loops
// with Hazen-Williams head losses (Weston's formula for small water-supply
// pipes).
#include "solver/loop_balancing.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/location.h"
#include "model/hydraulics.h"
#include "model/loop_devices.h"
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

constexpr size_t kNone = static_cast<size_t>(-1);

// The Hardy-Cross balancing of one case over flat arrays: every loop section
// of every loop, in loop and position order, is one index into arrays of its
// constants (owning entry, later loop, formula and coefficients) and of its
// flow, loss and velocity; each loop is a range of those indices. The arrays
// are laid out once from the loop tables, the passes touch nothing else, and
// the results go back to the tables at the end.
class LoopBalancing {
  public:
    explicit LoopBalancing(Run& run)
        : run_(run),
          d_(run.tables),
          loops_(static_cast<size_t>(run.tables.loops.loop_count)),
          pass_bound_(run.balancing_pass_bound > 0 ? run.balancing_pass_bound
                                                   : kMaxBalancingPasses) {}

    void balance() {
        lay_out();
        find_devices();
        try {
            if (devs_.empty())
                balance_each_loop();
            else
                solve_with_devices();
        } catch (...) {
            write_back();
            throw;
        }
        write_back();
    }

  private:
    Run& run_;
    Tables& d_;
    const size_t loops_;  // loops and open routes, numbered from 1
    const int pass_bound_;
    int passes_ = 0;
    // per loop, from 1
    std::vector<size_t> first_;  // its first section; first_[l + 1] ends it
    std::vector<char> closed_;   // a closed loop (not an open route)
    std::vector<float> closure_, h_total_, correction_;
    // per section
    std::vector<int> loop_of_, pos_of_;  // the entry in the loop tables
    std::vector<size_t> owner_;          // first entry in an earlier loop, kNone when it owns
    std::vector<size_t> later_;          // first later loop sharing it, 0 when none
    std::vector<char> weston_;           // Weston's formula (small pipe), else Hazen-Williams
    std::vector<double> hw_coef_;        // Hazen-Williams resistance
    std::vector<double> len_;            // m
    std::vector<double> area_;           // flow area (Weston)
    std::vector<double> weston_a_;       // Weston's diameter term
    std::vector<double> len_over_d_;     // (Weston)
    std::vector<double> q_, h_;          // loop_flow, loop_head_loss
    std::vector<float> v_;               // sec_velocity
    std::vector<int> sign_;              // +1: the entry runs its pipe in record direction
    // Devices on closed loops (below); per section, the device of its pipe
    // (-1: none) and the setting of a device on a route (0: none).
    struct Device;
    std::vector<Device> devs_;
    std::vector<int> dev_of_;
    std::vector<double> route_setting_;

    size_t begin(size_t l) const { return first_[l]; }
    size_t end(size_t l) const { return first_[l + 1]; }
    bool empty(size_t l) const { return first_[l] == first_[l + 1]; }
    Location place(size_t s) const { return section_at(d_, loop_of_[s], pos_of_[s]); }

    // The sections of every loop with their shared entries and coefficients.
    void lay_out() {
        const NetworkIndex& links = d_.loops.index;
        CaseState& cs = d_.case_state;
        first_.assign(loops_ + 2, 0);
        std::vector<size_t> at(loops_ + 1, 0);  // first section of each loop, for owners
        for (size_t l = 1; l <= loops_; ++l) {
            const int li = static_cast<int>(l);
            first_[l] = q_.size();
            at[l] = q_.size();
            const int cnt = d_.loops.secs(li);
            for (int k = 1; k <= cnt; ++k) {
                const auto& own = links.owner(li, k);
                loop_of_.push_back(li);
                pos_of_.push_back(k);
                owner_.push_back(own.loop != 0 ? at[static_cast<size_t>(own.loop)] +
                                                     static_cast<size_t>(own.pos - 1)
                                               : kNone);
                later_.push_back(static_cast<size_t>(links.later(li, k).loop));
                sign_.push_back(d_.loops.loop_dir(li, k) == 1 ? -1 : 1);
                q_.push_back(cs.loop_flow(li, k));
                h_.push_back(cs.loop_head_loss(li, k));
                v_.push_back(cs.sec_velocity(li, k));
                weston_.push_back(0);
                hw_coef_.push_back(0);
                len_.push_back(0);
                area_.push_back(0);
                weston_a_.push_back(0);
                len_over_d_.push_back(0);
                if (own.loop == 0) set_formula(li, k);
            }
        }
        first_[loops_ + 1] = q_.size();
        closed_.assign(loops_ + 1, 0);
        for (size_t l = 1; l <= loops_; ++l)
            closed_[l] = d_.loops.open_route(static_cast<int>(l)) == 0;
        closure_.assign(loops_ + 1, 10.0f);
        h_total_.assign(loops_ + 1, 0.0f);
        correction_.assign(loops_ + 1, 0.0f);
    }

    // The formula and coefficients of the section just laid out, which owns
    // its pipe.
    void set_formula(int l, int k) {
        const size_t s = q_.size() - 1;
        const float D = d_.loops.loop_diam(l, k);
        const float C = d_.case_state.loop_c(l, k);
        const double dd = D;
        // A loop section that no pipe of the network records joins (already
        // reported by the entry check) has no diameter to compute with.
        if (d_.loops.loop_sec_no(l, k) == 0 && !(D > 0))
            throw LocatedError(section_at(d_, l, k),
                               " を結ぶ管路が管網データにないため、損失水頭を計算できません");
        len_[s] = d_.loops.loop_length(l, k);
        weston_[s] = is_small_water_pipe(d_.control.project_kind, D);
        if (weston_[s]) {
            area_[s] = pipe_area(dd);
            weston_a_[s] = weston_diameter_term(dd);
            len_over_d_[s] = len_[s] / dd;
            if (!(D > 0) || !std::isfinite(len_over_d_[s]))
                throw LocatedError(section_at(d_, l, k), " の管径が " + plain_text(D) +
                                                             " m のため、損失水頭を計算できません");
        } else {
            hw_coef_[s] = hazen_williams_resistance(C, dd);
            if (!std::isfinite(hw_coef_[s]))
                throw LocatedError(section_at(d_, l, k), " の管径 " + plain_text(D) + " m、C 値 " +
                                                             plain_text(C) +
                                                             " では損失水頭を計算できません");
        }
    }

    // The results go back to the loop tables.
    void write_back() {
        CaseState& cs = d_.case_state;
        for (size_t s = 0; s < q_.size(); ++s) {
            cs.loop_flow(loop_of_[s], pos_of_[s]) = q_[s];
            cs.loop_head_loss(loop_of_[s], pos_of_[s]) = h_[s];
            cs.sec_velocity(loop_of_[s], pos_of_[s]) = v_[s];
        }
    }

    // Signed head loss of an owned section at its current flow.
    double head_loss(size_t s) {
        const double q = q_[s];
        const double aq = std::fabs(q);
        double h;
        if (weston_[s]) {
            const float v = static_cast<float>(aq / area_[s]);
            v_[s] = v;
            h = weston_head_loss(weston_a_[s], len_over_d_[s], v);
        } else {
            h = hazen_williams_gradient(hw_coef_[s], aq) * len_[s];
        }
        // The loss is kept as a 32-bit float: beyond its range it could not be
        // stored, let alone printed.
        if (!std::isfinite(h) || std::fabs(h) > std::numeric_limits<float>::max())
            throw LocatedError(
                place(s), " の損失水頭が計算できません (流量 " + plain_text(q * 1000.0) +
                              " L/s)。節点の流量と口径を確かめてください" + largest_given_flow(d_));
        return q < 0 ? -h : h;
    }

    // Head losses and closure errors of every loop with the current flows,
    // written to the progress list when it asks for them.
    void measure(bool print) {
        const bool show = print && d_.control.progress_detail != 0;
        for (size_t l = 1; l <= loops_; ++l) {
            float running = 0;  // sec_h_running
            for (size_t s = begin(l), e = end(l); s < e; ++s) {
                const size_t o = owner_[s];
                if (o != kNone) {
                    h_[s] = -h_[o];
                    q_[s] = -q_[o];
                } else {
                    h_[s] = head_loss(s);
                }
                running = static_cast<float>(h_[s] + device_drop(s) + running);
            }
            if (!empty(l)) {
                closure_[l] = closed_[l] ? std::fabs(running) : 9e-5f;
                h_total_[l] = running;
            }
            if (show) show_closure(l);
        }
    }

    void show_closure(size_t l) {
        run_.out.put_progress("修正回数  = " + plain_text(d_.case_state.correction_count) +
                              "  管網番号 = " + plain_text(d_.loops.loop_id(static_cast<int>(l))) +
                              "  計算精度  (Σh) = ｜" + plain_text(closure_[l]) + "｜");
    }

    // The correction of every closed loop from its losses.
    void find_corrections() {
        for (size_t l = 1; l <= loops_; ++l) {
            const bool closed = closed_[l];
            float running = 0;  // sec_h_over_q_running
            for (size_t s = begin(l), e = end(l); s < e; ++s) {
                double& q = q_[s];
                if (q == 0) q = 1e-15;
                if (closed) {
                    const float ratio = static_cast<float>(h_[s] / q / 1000.0);
                    running = static_cast<float>(static_cast<double>(ratio) + running);
                }
            }
            if (!closed) continue;
            const float sum = running == 0 ? 1e-15f : running;  // loop_sum_h_over_q
            const float corr =
                static_cast<float>(-1.0 * h_total_[l] / (kHazenWilliamsExponent * sum) / 1000.0);
            if (!std::isfinite(corr))
                throw LocatedError(
                    Location::of_loop(static_cast<int>(l)),
                    " の流量補正量が計算できません (Σh = " + plain_text(h_total_[l]) + ")");
            correction_[l] = corr;
        }
    }

    // The flows of the closed loops moved by their corrections.
    void correct_flows() {
        for (size_t l = 1; l <= loops_; ++l) {
            if (!closed_[l]) continue;
            const double corr = correction_[l];
            for (size_t s = begin(l), e = end(l); s < e; ++s) {
                double& q = q_[s];
                if (owner_[s] != kNone)
                    q = -q_[owner_[s]];
                else if (later_[s] != 0)
                    q = q + corr - static_cast<double>(correction_[later_[s]]);
                else
                    q = q + corr;
            }
        }
    }

    void pass() {
        d_.case_state.correction_count += 1;
        ++passes_;
        measure(true);
        find_corrections();
        correct_flows();
    }

    // Each loop in turn, until its closure error is within the tolerance;
    // then on, until one pass finds every closed loop within it.
    void balance_each_loop() {
        const float tol = d_.control.closure_tol;
        for (size_t i = 1; i <= loops_; ++i) {
            while (closure_[i] > tol) {
                // A loop without sections keeps its starting closure error.
                if (empty(i))
                    throw LocatedError(Location::of_loop(static_cast<int>(i)),
                                       " に区間がないため、閉合誤差 " + plain_text(closure_[i]) +
                                           " m が計算精度 " + plain_text(tol) +
                                           " m 以下になりません");
                if (!closed_[i] && closure_[i] == 9e-5f) throw open_route_failure(i);
                if (passes_ >= pass_bound_) {
                    finish_by_newton(i);
                    return;
                }
                pass();
            }
        }
        // The test above never looks back at a loop once it has moved on, and
        // a later loop's corrections change the flows of the loops it shares
        // pipes with.
        for (size_t l = open_loop_left(); l != 0; l = open_loop_left()) {
            if (passes_ >= pass_bound_) {
                finish_by_newton(l);
                return;
            }
            pass();
        }
    }

    size_t open_loop_left() const {
        for (size_t l = 1; l <= loops_; ++l)
            if (closed_[l] && closure_[l] > d_.control.closure_tol) return l;
        return 0;
    }

    LocatedError open_route_failure(size_t l) const {
        return LocatedError(Location::of_loop(static_cast<int>(l)),
                            " は開いた経路で、その閉合誤差 9E-05 m は計算精度 " +
                                plain_text(d_.control.closure_tol) + " m 以下になりません");
    }

    std::string bound_failure(size_t l) const {
        return describe(Location::of_loop(static_cast<int>(l))) + " が " +
               std::to_string(pass_bound_) + " 回の修正で収束しません (閉合誤差 " +
               plain_text(closure_[l]) + " m)";
    }

    // Where Newton's method ended: its steps and the loop with the largest
    // closure error at the flows of its last step.
    std::string newton_end(int steps) const {
        size_t worst = 0;
        for (size_t l = 1; l <= loops_; ++l)
            if (closed_[l] && !empty(l) && (worst == 0 || closure_[l] > closure_[worst])) worst = l;
        std::string where = " (" + std::to_string(steps) + " 回の反復の後";
        if (worst != 0)
            where += "、最も大きいのは" + describe(Location::of_loop(static_cast<int>(worst))) +
                     " の閉合誤差 " + plain_text(closure_[worst]) + " m";
        return where + ")";
    }
    std::string newton_failure(int steps) const {
        return "。ニュートン法でも閉合誤差が計算精度 " + plain_text(d_.control.closure_tol) +
               " m 以下になりません" + newton_end(steps);
    }

    // d h / d q of an owned section (Hazen-Williams or Weston), never zero: a
    // flow at rest counts as 1e-9 m3/s.
    double slope(size_t s) const {
        const double aq = std::max(std::fabs(q_[s]), 1e-9);
        if (weston_[s])
            return weston_head_loss_slope(weston_a_[s], len_over_d_[s], area_[s], aq / area_[s]);
        return hazen_williams_gradient_slope(hw_coef_[s], aq) * len_[s];
    }

    // The same loop equations by Newton's method, from the flows the
    // corrections left, when the corrections cannot close the loops within
    // their bound. The unknowns are one loop flow per closed loop, moving the
    // sections the way a correction does: a section owned by loop l that a
    // later loop m shares changes by x(l) - x(m), the sections of the open
    // routes stay, and every shared entry carries the negated flow of its
    // owner. Each step is halved while it does not lower the sum of the
    // squared loop sums; the method ends when one measurement finds every
    // closed loop within the tolerance, as the corrections do.
    void finish_by_newton(size_t stuck);
    struct Moved {
        size_t s;
        int a;  // unknown of the owning loop
        int b;  // unknown of the later closed loop sharing it, -1 when none
    };
    double squared_sums(const std::vector<size_t>& closed_ids, std::vector<double>& r) const;
    void fill_jacobian(const std::vector<size_t>& closed_ids, const std::vector<int>& unknown,
                       std::vector<double>& jac) const;
    bool all_within(const std::vector<size_t>& closed_ids) const {
        for (size_t l : closed_ids)
            if (closure_[l] > d_.control.closure_tol) return false;
        return true;
    }

    // Booster pumps and reducing valves on closed loops, solved with the loop
    // equations by Newton's method. An active device holds its setting as the
    // grade at its node: the grade it takes off (a valve) or adds (a pump) is
    // an unknown of its own, its loops' equations carry it, and one more
    // equation says that the grade reaching the node through the device is
    // the setting. An open device passes the water unchanged. A closed device
    // stops water that would run back through it: its flow is 0 and the grade
    // it holds is the unknown. The states are found as the solution
    // converges: solved with the states as they stand, then changed where the
    // solution contradicts them, until none changes.
    struct Step {
        size_t s;      // section
        bool forward;  // walked from its start to its end node
    };
    struct Device {
        size_t s = 0;       // the section that owns the pipe
        size_t device = 0;  // its place in the case's list of devices
        bool pump = false;
        double setting = 0;  // m, the grade it holds
        DeviceState state = DeviceState::Open;
        double e = 0;  // m, grade lost across it in record direction
        int unknown = -1;
        std::vector<Step> path;  // from the source to the node upstream of the pipe
    };
    struct Terms {  // a grade as a sum: constant, section losses and device drops
        double value = 0;
        std::vector<std::pair<size_t, double>> losses;
        std::vector<std::pair<size_t, double>> drops;
    };
    void find_devices();
    void find_paths();
    double device_drop(size_t s) const {  // in loop direction
        if (dev_of_.empty() || dev_of_[s] < 0) return 0.0;
        return sign_[s] * devs_[static_cast<size_t>(dev_of_[s])].e;
    }
    double record_flow(const Device& v) const { return sign_[v.s] * q_[v.s]; }
    double record_loss(const Device& v) const { return sign_[v.s] * h_[v.s]; }
    Terms grade_at_inlet(const Device& v) const;
    void solve_with_devices();
    bool solve_states(const std::vector<size_t>& closed_ids, const std::vector<int>& unknown,
                      const std::vector<Moved>& moved, int& steps, double& worst);
    double device_residuals(const std::vector<size_t>& closed_ids, std::vector<double>& r,
                            double& worst) const;
    void fill_device_jacobian(const std::vector<size_t>& closed_ids,
                              const std::vector<int>& unknown, std::vector<double>& jac) const;
    void add_loss_slope(std::vector<double>& row, const std::vector<int>& unknown, size_t s,
                        double coef) const;
    bool settle_states(std::vector<std::string>& changed);
    std::string device_name(const Device& v) const;
};

// The loop sums of the closed loops into r; returns the sum of their squares.
double LoopBalancing::squared_sums(const std::vector<size_t>& closed_ids,
                                   std::vector<double>& r) const {
    double norm = 0;
    r.assign(closed_ids.size(), 0.0);
    for (size_t i = 0; i < closed_ids.size(); ++i) {
        for (size_t s = begin(closed_ids[i]), e = end(closed_ids[i]); s < e; ++s) r[i] += h_[s];
        norm += r[i] * r[i];
    }
    return norm;
}

void LoopBalancing::fill_jacobian(const std::vector<size_t>& closed_ids,
                                  const std::vector<int>& unknown, std::vector<double>& jac) const {
    const size_t n = closed_ids.size();
    std::fill(jac.begin(), jac.end(), 0.0);
    for (size_t l : closed_ids) {
        const size_t row = static_cast<size_t>(unknown[l]);
        for (size_t e = begin(l), stop = end(l); e < stop; ++e) {
            const size_t o = owner_[e] == kNone ? e : owner_[e];
            const size_t ol = static_cast<size_t>(loop_of_[o]);
            if (!closed_[ol]) continue;
            const double g = (owner_[e] == kNone ? 1.0 : -1.0) * slope(o);
            jac[row * n + static_cast<size_t>(unknown[ol])] += g;
            const int b = later_[o] != 0 ? unknown[later_[o]] : -1;
            if (b >= 0) jac[row * n + static_cast<size_t>(b)] -= g;
        }
    }
}

void LoopBalancing::finish_by_newton(size_t stuck) {
    const std::string failure = bound_failure(stuck);
    std::vector<int> unknown(loops_ + 1, -1);
    std::vector<size_t> closed_ids;
    for (size_t l = 1; l <= loops_; ++l) {
        if (closed_[l]) {
            if (empty(l)) throw std::runtime_error(failure);
            unknown[l] = static_cast<int>(closed_ids.size());
            closed_ids.push_back(l);
        } else if (!empty(l) && 9e-5f > d_.control.closure_tol) {
            throw open_route_failure(l);
        }
    }
    const size_t n = closed_ids.size();
    // The sections the unknowns move, with the unknowns of their two loops.
    std::vector<Moved> moved;
    for (size_t l : closed_ids)
        for (size_t s = begin(l), e = end(l); s < e; ++s)
            if (owner_[s] == kNone)
                moved.push_back({s, unknown[l], later_[s] != 0 ? unknown[later_[s]] : -1});
    run_.out.put_progress("   管網計算: " + std::to_string(pass_bound_) +
                          " 回の修正で閉合しないため、同じ閉合方程式をニュートン法で解きます");
    measure(false);
    std::vector<double> jac(n * n), base(moved.size()), r, trial;
    int steps = 0;
    for (; !all_within(closed_ids); ++steps) {
        if (steps >= kMaxNewtonSteps) throw std::runtime_error(failure + newton_failure(steps));
        const double norm = squared_sums(closed_ids, r);
        fill_jacobian(closed_ids, unknown, jac);
        std::vector<double> x = r;
        for (double& v : x) v = -v;
        if (!solve_dense(jac, x, n)) throw std::runtime_error(failure + newton_failure(steps));
        for (size_t i = 0; i < moved.size(); ++i) base[i] = q_[moved[i].s];
        double step = 1;
        for (;;) {
            for (size_t i = 0; i < moved.size(); ++i) {
                const Moved& m = moved[i];
                const double dx =
                    x[static_cast<size_t>(m.a)] - (m.b >= 0 ? x[static_cast<size_t>(m.b)] : 0);
                q_[m.s] = base[i] + step * dx;
            }
            measure(false);
            if (squared_sums(closed_ids, trial) < norm) break;
            step /= 2;
            if (step < 1e-9) {
                // Back to the flows of the last step, where the method ended.
                for (size_t i = 0; i < moved.size(); ++i) q_[moved[i].s] = base[i];
                measure(false);
                throw std::runtime_error(failure + newton_failure(steps));
            }
        }
        d_.case_state.correction_count += 1;
        measure(true);
    }
    run_.out.put_progress("   管網計算: ニュートン法の " + std::to_string(steps) +
                          " 回の反復で全閉合管網の閉合誤差が計算精度 " +
                          plain_text(d_.control.closure_tol) + " m 以下になりました");
    if (d_.pass() == Pass::Final)
        d_.case_state.case_note = "   ハーディ・クロス法が " + std::to_string(pass_bound_) +
                                  " 回の修正で閉合しないため、流量はニュートン法 (反復 " +
                                  std::to_string(steps) + " 回) で求めました";
}

// Flows of a closed device's equation are weighed in L/s against the heads in m.
constexpr double kClosedFlowWeight = 1000.0;
// Newton's method on the device equations goes on to this residual (m, or
// L/s for a closed device), well below any closure tolerance, so that the
// solution does not depend on where it started.
constexpr double kDeviceResidual = 1e-9;
// A flow against a device's record direction smaller than this (m3/s) is a
// flow at rest.
constexpr double kRestingFlow = 1e-9;
// The device states are looked at again at most this many times.
constexpr int kMaxDeviceRounds = 30;

void LoopBalancing::find_devices() {
    d_.case_state.loop_devices = find_loop_devices(d_);
    const std::vector<LoopDevice>& found = d_.case_state.loop_devices;
    if (found.empty()) return;
    dev_of_.assign(q_.size(), -1);
    route_setting_.assign(q_.size(), 0.0);
    for (size_t k = 0; k < found.size(); ++k) {
        Device v;
        const size_t at =
            first_[static_cast<size_t>(found[k].loop)] + static_cast<size_t>(found[k].pos - 1);
        v.s = owner_[at] == kNone ? at : owner_[at];
        v.device = k;
        v.pump = found[k].pump();
        v.setting = std::fabs(found[k].setting);
        devs_.push_back(v);
    }
    for (size_t s = 0; s < q_.size(); ++s) {
        const int section = d_.loops.section_no(loop_of_[s], pos_of_[s]);
        for (size_t k = 0; k < found.size(); ++k)
            if (section != 0 && found[k].section == section) dev_of_[s] = static_cast<int>(k);
        if (dev_of_[s] < 0 && d_.case_state.loop_valve_flag(loop_of_[s], pos_of_[s]) == 1) {
            const std::string& node = sign_[s] > 0 ? d_.loops.loop_to(loop_of_[s], pos_of_[s])
                                                   : d_.loops.loop_from(loop_of_[s], pos_of_[s]);
            route_setting_[s] = adjustment_setting(d_, node);
        }
    }
    find_paths();
}

// The way from the source to the node upstream of every device: over the loop
// sections, crossing as few devices as there are ways to avoid.
void LoopBalancing::find_paths() {
    std::unordered_map<std::string, size_t> id;
    auto node = [&](const std::string& name) {
        return id.try_emplace(name, id.size()).first->second;
    };
    std::vector<std::vector<Step>> leaving;
    for (size_t s = 0; s < q_.size(); ++s) {
        const size_t a = node(d_.loops.loop_from(loop_of_[s], pos_of_[s]));
        const size_t b = node(d_.loops.loop_to(loop_of_[s], pos_of_[s]));
        leaving.resize(id.size());
        leaving[a].push_back({s, true});
        leaving[b].push_back({s, false});
    }
    const size_t source = node(d_.loops.loop_from(1, 1));
    leaving.resize(id.size());
    constexpr size_t kFar = static_cast<size_t>(-1);
    std::vector<size_t> crossings(id.size(), kFar);
    std::vector<Step> reached_by(id.size(), Step{kNone, true});
    std::deque<size_t> todo{source};
    crossings[source] = 0;
    while (!todo.empty()) {
        const size_t at = todo.front();
        todo.pop_front();
        for (const Step& step : leaving[at]) {
            const size_t s = step.s;
            const size_t to = node(step.forward ? d_.loops.loop_to(loop_of_[s], pos_of_[s])
                                                : d_.loops.loop_from(loop_of_[s], pos_of_[s]));
            const size_t cost = (dev_of_[s] >= 0 || route_setting_[s] != 0) ? 1 : 0;
            if (crossings[at] + cost >= crossings[to]) continue;
            crossings[to] = crossings[at] + cost;
            reached_by[to] = step;
            if (cost == 0)
                todo.push_front(to);
            else
                todo.push_back(to);
        }
    }
    for (Device& v : devs_) {
        const std::string& upstream = sign_[v.s] > 0
                                          ? d_.loops.loop_from(loop_of_[v.s], pos_of_[v.s])
                                          : d_.loops.loop_to(loop_of_[v.s], pos_of_[v.s]);
        size_t at = node(upstream);
        if (at >= crossings.size() || crossings[at] == kFar)
            throw LocatedError(place(v.s),
                               " の加減圧節点には水源から届く管網がないため、"
                               "動水位を求められません");
        v.path.clear();
        while (at != source) {
            const Step step = reached_by[at];
            v.path.push_back(step);
            const size_t s = step.s;
            at = node(step.forward ? d_.loops.loop_from(loop_of_[s], pos_of_[s])
                                   : d_.loops.loop_to(loop_of_[s], pos_of_[s]));
        }
        std::reverse(v.path.begin(), v.path.end());
    }
}

// The grade arriving at a device's node through its pipe, before the device:
// walked from the source (LWL) along its path. A device on a route that the
// path enters from upstream, with the water running its way, brings the
// grade to its setting when it acts, as the route walk does.
LoopBalancing::Terms LoopBalancing::grade_at_inlet(const Device& v) const {
    Terms t;
    t.value = d_.control.low_water_level;
    for (const Step& step : v.path) {
        const size_t s = step.s;
        const double c = step.forward ? -1.0 : 1.0;
        t.value += c * (h_[s] + device_drop(s));
        t.losses.push_back({s, c});
        if (dev_of_[s] >= 0) t.drops.push_back({static_cast<size_t>(dev_of_[s]), c * sign_[s]});
        const double setting = route_setting_[s];
        if (setting != 0 && step.forward == (sign_[s] > 0) && sign_[s] * q_[s] >= 0) {
            const double held = std::fabs(setting);
            if (setting > 0 ? t.value < held : t.value > held) {
                t.value = held;
                t.losses.clear();
                t.drops.clear();
            }
        }
    }
    t.value -= record_loss(v);
    t.losses.push_back({v.s, -static_cast<double>(sign_[v.s])});
    return t;
}

// The residuals of the equations: every closed loop's sum of losses and
// device drops, then for every device with an unknown, the grade it misses
// its setting by (active) or its flow (closed). Returns the sum of squares.
double LoopBalancing::device_residuals(const std::vector<size_t>& closed_ids,
                                       std::vector<double>& r, double& worst) const {
    r.clear();
    for (size_t l : closed_ids) {
        double sum = 0;
        for (size_t s = begin(l), e = end(l); s < e; ++s) sum += h_[s] + device_drop(s);
        r.push_back(sum);
    }
    for (const Device& v : devs_) {
        if (v.unknown < 0) continue;
        if (v.state == DeviceState::Active)
            r.push_back(grade_at_inlet(v).value - v.e - v.setting);
        else
            r.push_back(kClosedFlowWeight * record_flow(v));
    }
    double norm = 0;
    worst = 0;
    for (double x : r) {
        norm += x * x;
        worst = std::max(worst, std::fabs(x));
    }
    return norm;
}

// coef x d h(s) / d x into a row of the Jacobian: the owning section's flow
// moves with its loop's unknown and against that of the later loop sharing it.
void LoopBalancing::add_loss_slope(std::vector<double>& row, const std::vector<int>& unknown,
                                   size_t s, double coef) const {
    const size_t o = owner_[s] == kNone ? s : owner_[s];
    const size_t ol = static_cast<size_t>(loop_of_[o]);
    if (!closed_[ol]) return;
    const double g = coef * (owner_[s] == kNone ? 1.0 : -1.0) * slope(o);
    row[static_cast<size_t>(unknown[ol])] += g;
    const int b = later_[o] != 0 ? unknown[later_[o]] : -1;
    if (b >= 0) row[static_cast<size_t>(b)] -= g;
}

void LoopBalancing::fill_device_jacobian(const std::vector<size_t>& closed_ids,
                                         const std::vector<int>& unknown,
                                         std::vector<double>& jac) const {
    size_t n = closed_ids.size();
    for (const Device& v : devs_) n += v.unknown >= 0 ? 1 : 0;
    jac.assign(n * n, 0.0);
    std::vector<double> row(n);
    size_t at = 0;
    auto put = [&] {
        std::copy(row.begin(), row.end(), jac.begin() + static_cast<long>(at * n));
        ++at;
    };
    for (size_t l : closed_ids) {
        std::fill(row.begin(), row.end(), 0.0);
        for (size_t s = begin(l), e = end(l); s < e; ++s) {
            add_loss_slope(row, unknown, s, 1.0);
            if (dev_of_[s] >= 0) {
                const int u = devs_[static_cast<size_t>(dev_of_[s])].unknown;
                if (u >= 0) row[static_cast<size_t>(u)] += sign_[s];
            }
        }
        put();
    }
    for (const Device& v : devs_) {
        if (v.unknown < 0) continue;
        std::fill(row.begin(), row.end(), 0.0);
        if (v.state == DeviceState::Active) {
            const Terms t = grade_at_inlet(v);
            for (const auto& [s, c] : t.losses) add_loss_slope(row, unknown, s, c);
            for (const auto& [k, c] : t.drops)
                if (devs_[k].unknown >= 0) row[static_cast<size_t>(devs_[k].unknown)] += c;
            row[static_cast<size_t>(v.unknown)] -= 1.0;
        } else {
            const size_t ol = static_cast<size_t>(loop_of_[v.s]);
            const double w = kClosedFlowWeight * sign_[v.s];
            if (closed_[ol]) row[static_cast<size_t>(unknown[ol])] += w;
            const int b = later_[v.s] != 0 ? unknown[later_[v.s]] : -1;
            if (b >= 0) row[static_cast<size_t>(b)] -= w;
        }
        put();
    }
}

// Newton's method with the device states as they stand, each step halved
// while it does not lower the sum of the squared residuals. True when the
// residuals end below kDeviceResidual, or within the closure tolerance where
// the method can go no further; worst is the largest residual at the end.
bool LoopBalancing::solve_states(const std::vector<size_t>& closed_ids,
                                 const std::vector<int>& unknown, const std::vector<Moved>& moved,
                                 int& steps, double& worst) {
    const double tol = d_.control.closure_tol;
    int next = static_cast<int>(closed_ids.size());
    for (Device& v : devs_) {
        v.unknown = v.state == DeviceState::Open ? -1 : next++;
        if (v.state == DeviceState::Open) v.e = 0;
    }
    std::vector<double> r, trial, jac, base(moved.size()), base_e(devs_.size());
    for (int taken = 0;; ++taken, ++steps) {
        measure(false);
        const double norm = device_residuals(closed_ids, r, worst);
        if (worst <= kDeviceResidual) return true;
        if (taken >= kMaxNewtonSteps) return worst <= tol;
        fill_device_jacobian(closed_ids, unknown, jac);
        std::vector<double> x = r;
        for (double& v : x) v = -v;
        if (!solve_dense(jac, x, x.size())) return worst <= tol;
        for (size_t i = 0; i < moved.size(); ++i) base[i] = q_[moved[i].s];
        for (size_t k = 0; k < devs_.size(); ++k) base_e[k] = devs_[k].e;
        for (double step = 1;; step /= 2) {
            if (step < 1e-9) {
                for (size_t i = 0; i < moved.size(); ++i) q_[moved[i].s] = base[i];
                for (size_t k = 0; k < devs_.size(); ++k) devs_[k].e = base_e[k];
                measure(false);
                return worst <= tol;
            }
            for (size_t i = 0; i < moved.size(); ++i) {
                const Moved& m = moved[i];
                const double dx =
                    x[static_cast<size_t>(m.a)] - (m.b >= 0 ? x[static_cast<size_t>(m.b)] : 0);
                q_[m.s] = base[i] + step * dx;
            }
            for (size_t k = 0; k < devs_.size(); ++k)
                if (devs_[k].unknown >= 0)
                    devs_[k].e = base_e[k] + step * x[static_cast<size_t>(devs_[k].unknown)];
            measure(false);
            double trial_worst;
            if (device_residuals(closed_ids, trial, trial_worst) < norm) break;
        }
        d_.case_state.correction_count += 1;
        measure(true);
    }
}

// Looks at every device with the solution of its states: a device that the
// solution contradicts changes its state (its name goes into changed). True
// when none changed.
bool LoopBalancing::settle_states(std::vector<std::string>& changed) {
    const double tol = d_.control.closure_tol;
    measure(false);
    for (Device& v : devs_) {
        const double inlet = grade_at_inlet(v).value;
        const double q = record_flow(v);
        DeviceState next = v.state;
        switch (v.state) {
            case DeviceState::Active:
                if (q < -kRestingFlow)
                    next = DeviceState::Closed;
                else if (v.pump ? v.e > tol : v.e < -tol)
                    next = DeviceState::Open;  // its setting is on the other side of its inlet
                break;
            case DeviceState::Open:
                if (q < -kRestingFlow)
                    next = DeviceState::Closed;
                else if (v.pump ? inlet < v.setting - tol : inlet > v.setting + tol)
                    next = DeviceState::Active;
                break;
            case DeviceState::Closed: {
                // No flow: the inlet grade on one side, the grade it holds on the other.
                const double node = inlet - v.e;
                if (v.pump && node < v.setting - tol)
                    next = inlet < v.setting ? DeviceState::Active : DeviceState::Open;
                else if (v.e > tol)
                    next = !v.pump && inlet > v.setting ? DeviceState::Active : DeviceState::Open;
                break;
            }
        }
        if (next == v.state) continue;
        changed.push_back(device_name(v));
        if (next == DeviceState::Active && v.state == DeviceState::Open) v.e = inlet - v.setting;
        if (next == DeviceState::Open) v.e = 0;
        v.state = next;
    }
    return changed.empty();
}

std::string LoopBalancing::device_name(const Device& v) const {
    const LoopDevice& found = d_.case_state.loop_devices.at(v.device);
    return (v.pump ? "ブースタポンプ " : "減圧弁 ") + found.node + " (" + describe(place(v.s)) +
           ")";
}

void LoopBalancing::solve_with_devices() {
    std::vector<int> unknown(loops_ + 1, -1);
    std::vector<size_t> closed_ids;
    for (size_t l = 1; l <= loops_; ++l) {
        if (closed_[l] && !empty(l)) {
            unknown[l] = static_cast<int>(closed_ids.size());
            closed_ids.push_back(l);
        }
    }
    std::vector<Moved> moved;
    for (size_t l : closed_ids)
        for (size_t s = begin(l), e = end(l); s < e; ++s)
            if (owner_[s] == kNone)
                moved.push_back({s, unknown[l], later_[s] != 0 ? unknown[later_[s]] : -1});
    run_.out.put_progress("   管網計算: 閉合管網上の加減圧節点 " + std::to_string(devs_.size()) +
                          " 箇所を含めて、閉合方程式をニュートン法で解きます");
    int steps = 0;
    std::vector<std::string> changed;
    for (int round = 1;; ++round) {
        double worst = 0;
        if (!solve_states(closed_ids, unknown, moved, steps, worst))
            throw std::runtime_error(
                "閉合管網上の加減圧節点を含む閉合方程式がニュートン法で計算精度 " +
                plain_text(d_.control.closure_tol) + " m 以内に解けません" + newton_end(steps) +
                "。加減圧節点の式の残差は最大 " + plain_text(worst) + " です");
        changed.clear();
        if (settle_states(changed)) break;
        if (round >= kMaxDeviceRounds) {
            std::string names;
            for (const std::string& n : changed) names += (names.empty() ? "" : "、") + n;
            throw std::runtime_error(names + " の状態 (作動・全開・逆流で閉止) が " +
                                     std::to_string(kMaxDeviceRounds) +
                                     " 回の見直しで定まりません");
        }
    }
    measure(false);
    for (const Device& v : devs_) {
        LoopDevice& out = d_.case_state.loop_devices.at(v.device);
        out.state = v.state;
        out.change = v.e;
        out.flow = v.state == DeviceState::Closed ? 0.0 : record_flow(v);
    }
    run_.out.put_progress("   管網計算: ニュートン法の " + std::to_string(steps) +
                          " 回の反復で全閉合管網の閉合誤差が計算精度 " +
                          plain_text(d_.control.closure_tol) + " m 以下になりました");
    if (d_.final_pass == 1)
        d_.case_state.case_note = "   閉合管網上の加減圧節点を含めて、流量はニュートン法 (反復 " +
                                  std::to_string(steps) + " 回) で求めました";
}

}  // namespace

void balance_loops(Run& run) {
    LoopBalancing(run).balance();
}

}  // namespace pna
