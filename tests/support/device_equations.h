// Test support: the loop equations of a pipe network with booster pumps and
// reducing valves on its closed loops, solved on their own for the
// independent checks. A device stands at the downstream end of its pipe and
// is active (the grade reaching its node through the pipe is brought to its
// setting), open (passes the water unchanged) or closed (no flow; it holds
// whatever difference the network puts across it). Every combination of
// states is solved, by Newton's method with a Jacobian of finite differences,
// and the one whose solution agrees with its own states is the answer.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "support/linear_solve.h"

namespace pna::test {

enum class Held { Active, Open, Closed };

struct DeviceSpec {
    size_t pipe = 0;
    int toward = 1;      // +1: the pipe's flow is positive towards the device node
    double setting = 0;  // m, the grade it holds
    bool pump = false;
    // (pipe, sign) from the source to the device's upstream node; sign +1
    // where the walk follows the pipe's positive flow
    std::vector<std::pair<size_t, int>> path;
};

struct DeviceEquations {
    std::function<double(size_t, double)> loss;              // signed head loss of a pipe at a flow
    std::vector<std::vector<std::pair<size_t, int>>> loops;  // (pipe, sign)
    std::vector<DeviceSpec> devices;
    double source_grade = 0;

    struct Solution {
        std::vector<double> q;  // pipe flows
        std::vector<double> e;  // grade lost across each device along `toward`
        std::vector<Held> states;
    };

    // The grade reaching a device's node through its pipe, before the device.
    double inlet(const DeviceSpec& v, const std::vector<double>& q,
                 const std::vector<double>& e) const {
        double g = source_grade;
        for (auto [p, sign] : v.path) {
            g -= sign * loss(p, q[p]);
            for (size_t k = 0; k < devices.size(); ++k)
                if (devices[k].pipe == p) g -= sign * devices[k].toward * e[k];
        }
        return g - v.toward * loss(v.pipe, q[v.pipe]);
    }

    std::vector<double> residual(const std::vector<double>& q, const std::vector<double>& e,
                                 const std::vector<Held>& states) const {
        std::vector<double> r;
        for (const auto& loop : loops) {
            double s = 0;
            for (auto [p, sign] : loop) {
                s += sign * loss(p, q[p]);
                for (size_t k = 0; k < devices.size(); ++k)
                    if (devices[k].pipe == p) s += sign * devices[k].toward * e[k];
            }
            r.push_back(s);
        }
        for (size_t k = 0; k < devices.size(); ++k) {
            if (states[k] == Held::Active)
                r.push_back(inlet(devices[k], q, e) - e[k] - devices[k].setting);
            if (states[k] == Held::Closed)
                r.push_back(1000.0 * devices[k].toward * q[devices[k].pipe]);
        }
        return r;
    }

    // Flows moved by loop shifts x, device drops by the rest of x.
    void apply(const std::vector<double>& q0, const std::vector<double>& e0,
               const std::vector<Held>& states, const std::vector<double>& x,
               std::vector<double>& q, std::vector<double>& e) const {
        q = q0;
        e = e0;
        for (size_t l = 0; l < loops.size(); ++l)
            for (auto [p, sign] : loops[l]) q[p] += sign * x[l];
        size_t at = loops.size();
        for (size_t k = 0; k < devices.size(); ++k)
            if (states[k] != Held::Open) e[k] += x[at++];
    }

    // Newton's method for one combination of states; false when it does not
    // bring the residuals below 1e-10.
    bool solve(std::vector<double>& q, std::vector<double>& e,
               const std::vector<Held>& states) const {
        size_t n = loops.size();
        for (size_t k = 0; k < devices.size(); ++k) {
            if (states[k] == Held::Open) e[k] = 0;
            n += states[k] != Held::Open ? 1 : 0;
        }
        auto norm = [](const std::vector<double>& r) {
            double s = 0;
            for (double x : r) s += x * x;
            return s;
        };
        for (int it = 0; it < 200; ++it) {
            const std::vector<double> r = residual(q, e, states);
            double worst = 0;
            for (double x : r) worst = std::max(worst, std::fabs(x));
            if (worst < 1e-10) return true;
            std::vector<std::vector<double>> jac(n, std::vector<double>(n));
            for (size_t c = 0; c < n; ++c) {
                std::vector<double> x(n), qp, ep, qm, em;
                const double dx = 1e-7;
                x[c] = dx;
                apply(q, e, states, x, qp, ep);
                x[c] = -dx;
                apply(q, e, states, x, qm, em);
                const auto rp = residual(qp, ep, states), rm = residual(qm, em, states);
                for (size_t row = 0; row < n; ++row) jac[row][c] = (rp[row] - rm[row]) / (2 * dx);
            }
            std::vector<double> minus = r;
            for (double& v : minus) v = -v;
            const std::vector<double> x = solve_linear(jac, minus);
            std::vector<double> qn, en;
            double step = 1;
            for (;; step /= 2) {
                if (step < 1e-12) return false;
                std::vector<double> xs = x;
                for (double& v : xs) v *= step;
                apply(q, e, states, xs, qn, en);
                if (norm(residual(qn, en, states)) < norm(r)) break;
            }
            q = qn;
            e = en;
        }
        return false;
    }

    // Whether a solution agrees with its states (tol in m).
    bool consistent(const std::vector<double>& q, const std::vector<double>& e,
                    const std::vector<Held>& states, double tol) const {
        for (size_t k = 0; k < devices.size(); ++k) {
            const DeviceSpec& v = devices[k];
            const double flow = v.toward * q[v.pipe];
            const double in = inlet(v, q, e);
            switch (states[k]) {
                case Held::Active:
                    if (flow < -1e-9 || (v.pump ? e[k] > tol : e[k] < -tol)) return false;
                    break;
                case Held::Open:
                    if (flow < -1e-9 || (v.pump ? in < v.setting - tol : in > v.setting + tol))
                        return false;
                    break;
                case Held::Closed:
                    // Water would run forward: through an open device, or a
                    // pump would push it.
                    if (e[k] > tol || (v.pump && in - e[k] < v.setting - tol)) return false;
                    break;
            }
        }
        return true;
    }

    // Every combination of states from the flows q0 (continuous with the
    // demands); the solutions that agree with their states.
    std::vector<Solution> solutions(const std::vector<double>& q0, double tol) const {
        std::vector<Solution> found;
        size_t combos = 1;
        for (size_t k = 0; k < devices.size(); ++k) combos *= 3;
        for (size_t c = 0; c < combos; ++c) {
            Solution s;
            s.q = q0;
            s.e.assign(devices.size(), 0.0);
            for (size_t k = 0, rest = c; k < devices.size(); ++k, rest /= 3)
                s.states.push_back(static_cast<Held>(rest % 3));
            if (solve(s.q, s.e, s.states) && consistent(s.q, s.e, s.states, tol))
                found.push_back(s);
        }
        return found;
    }
};

}  // namespace pna::test
