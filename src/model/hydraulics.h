// The hydraulic formulas of a pipe: flow area and velocity, Hazen-Williams
// gradient, velocity and sizing, and Weston's loss of small pipes. Units are
// SI throughout: m, m3/s, m/s, m/m. Every formula computes in double with the
// literal constants the reports were checked against; the callers store the
// result into their tables' types.
#pragma once

namespace pna {

// Quarter pi to the digits the reports use (pi / 4 = 0.78539816...).
inline constexpr double kQuarterPi = 0.7853975;
// The Hazen-Williams flow exponent: h ~ Q^1.85.
inline constexpr double kHazenWilliamsExponent = 1.85;

// Flow area of a pipe of diameter d (m): 0.7853975 * d^2, d squared first.
double pipe_area(double d);

// Mean velocity of a flow q (m3/s) in a pipe of diameter d: q / (0.7853975 * d * d),
// the area multiplied out from the left. It may differ from q / pipe_area(d) in
// the last bit of a double; the velocities of the hydraulic tables were pinned
// with this order and the balancing's with pipe_area's, so both are kept.
double flow_velocity(double q, double d);

// Hazen-Williams resistance of a pipe of coefficient c and diameter d (m), the
// gradient per (m3/s)^1.85: 10.666 * c^-1.85 * d^-4.87.
double hazen_williams_resistance(double c, double d);

// Hydraulic gradient (m/m) of a flow q through a pipe of that resistance:
// r * |q|^1.85 (q is taken as given: pass its magnitude).
double hazen_williams_gradient(double resistance, double q);

// d gradient / d q of the same: 1.85 * r * q^0.85.
double hazen_williams_gradient_slope(double resistance, double q);

// Hazen-Williams velocity (m/s) of a pipe of coefficient c and diameter d at
// the gradient s (m/m): 0.35464 * c * d^0.63 * |s|^0.54.
double hazen_williams_velocity(double c, double d, double s);

// Diameter that carries the same flow at the gradient ratio s / s0, from a
// diameter d0 at s0: d0 * (s / s0)^0.205 (0.205 ~ 1 / 4.87).
double hazen_williams_sized_diameter(double d0, double gradient_ratio);

// Diameter of C c_ref with the same head loss as a pipe of diameter d and
// coefficient c: d * (c / c_ref)^(1.85 / 4.87).
double hazen_williams_equivalent_diameter(double d, double c, double c_ref);

// Weston's diameter term of a small pipe of diameter d (m): 0.01739 - 0.1087 * d.
double weston_diameter_term(double d);

// Weston head loss (m) of a small pipe at velocity v (m/s), from its diameter
// term b and its length over diameter:
// (0.0126 + b / sqrt(v)) * (L / d) * v^2 / 19.6. At rest the friction term
// vanishes with v^2 (the bare 1 / sqrt(v) would divide by zero): 0.
double weston_head_loss(double b, double length_over_d, double v);

// d head loss / d q of the same at velocity v through the flow area a:
// (L / d) / 19.6 * (2 * 0.0126 * v + 1.5 * b * sqrt(v)) / a.
double weston_head_loss_slope(double b, double length_over_d, double area, double v);

}  // namespace pna
