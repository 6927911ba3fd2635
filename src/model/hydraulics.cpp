/*
 * Defines the pipe formulas declared alongside, each one closed-form expression in double with
 * literal coefficients and exponents. Only Weston's loss guards an input, returning 0 at zero
 * velocity.
 */
#include "model/hydraulics.h"

#include <cmath>

namespace pna {

namespace {

// Twice the acceleration of gravity, m/s2 (v^2 / 2g).
constexpr double kTwoG = 19.6;

}  // namespace

double pipe_area(double d) {
    return kQuarterPi * (d * d);
}

double flow_velocity(double q, double d) {
    return q / (kQuarterPi * d * d);
}

double hazen_williams_resistance(double c, double d) {
    // The exponent 4.87 on d gives a steep fall: doubling the diameter divides the resistance by
    // 2^4.87, about 29.
    return 10.666 * std::pow(c, -kHazenWilliamsExponent) * std::pow(d, -4.87);
}

double hazen_williams_gradient(double resistance, double q) {
    return resistance * std::pow(q, kHazenWilliamsExponent);
}

double hazen_williams_gradient_slope(double resistance, double q) {
    // This is the derivative of r * q^1.85 with respect to q, for the flow balancing's Newton
    // steps.
    return kHazenWilliamsExponent * resistance * std::pow(q, 0.85);
}

double hazen_williams_velocity(double c, double d, double s) {
    return 0.35464 * c * std::pow(d, 0.63) * std::pow(std::fabs(s), 0.54);
}

double hazen_williams_sized_diameter(double d0, double gradient_ratio) {
    return d0 * std::pow(gradient_ratio, 0.205);
}

double hazen_williams_equivalent_diameter(double d, double c, double c_ref) {
    // With c equal to c_ref the ratio is 1 and d comes back unchanged; a rougher pipe (c below
    // c_ref) gives a smaller equivalent diameter.
    return d * std::pow(c / c_ref, kHazenWilliamsExponent / 4.87);
}

double weston_diameter_term(double d) {
    return 0.01739 - 0.1087 * d;
}

double weston_head_loss(double b, double length_over_d, double v) {
    if (v == 0) return 0.0;
    return (0.0126 + b / std::sqrt(v)) * length_over_d * (v * v) / kTwoG;
}

double weston_head_loss_slope(double b, double length_over_d, double area, double v) {
    // The loss is (L/d)/2g * (0.0126 v^2 + b v^1.5); differentiating in v and dividing by the area
    // turns d/dv into d/dq, since q = a v. At v = 0 this gives 0 without a guard.
    return length_over_d / kTwoG * (2 * 0.0126 * v + 1.5 * b * std::sqrt(v)) / area;
}

}  // namespace pna
