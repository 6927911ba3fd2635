// The pressure check (水圧照査) of a run's results: every node's effective
// head against a minimum and its static head against a maximum, and every
// pipe's velocity against a range, per case, with the verdict and the margin.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/results.h"

namespace pna {

// Pressures in MPa, velocities in m/s.
struct PressureLimits {
    double min_pressure = 0;  // minimum dynamic pressure (on the effective head)
    double max_pressure = 0;  // maximum static pressure (on the static head)
    double min_velocity = 0;
    double max_velocity = 0;
};

// Limits set by the user; the rest come from the project's defaults.
struct LimitOverrides {
    std::optional<double> min_pressure, max_pressure, min_velocity, max_velocity;
};

// The defaults of a water-supply project (kind 1) or an agricultural one (2).
PressureLimits default_limits(int project_kind);
PressureLimits resolve_limits(int project_kind, const LimitOverrides& overrides);

// Water of 1000 kg/m3 under standard gravity (9.80665 m/s2): 1 MPa is
// 101.972 m of head.
double pressure_to_head(double mpa);  // m
double head_to_pressure(double m);    // MPa

struct NodeCheck {
    int case_no = 0;
    std::string case_name;
    std::string node;
    bool source = false;     // not checked: the water enters the network there
    double effective = 0;    // m, as the node table prints it
    double static_head = 0;  // m, as the node table prints it
    bool min_ok = true;      // effective head at least the minimum (true at the source)
    bool max_ok = true;      // static head at most the maximum (true at the source)
    double min_margin = 0;   // m, effective head - minimum head
    double max_margin = 0;   // m, maximum head - static head
};

struct PipeCheck {
    int case_no = 0;
    std::string case_name;
    int section = 0;
    std::string from, to;
    double velocity = 0;  // m/s, as the pipe table prints it
    bool ok = true;       // within the range
    double margin = 0;    // m/s, distance to the nearer limit, negative outside
};

struct PressureCheck {
    PressureLimits limits;
    double min_head = 0;  // m, to the millimetre
    double max_head = 0;  // m, to the millimetre
    std::vector<NodeCheck> nodes;
    std::vector<PipeCheck> pipes;
};

PressureCheck check_pressures(const Results& results, const PressureLimits& limits);

// The few lines of the progress list: the limits, how many fail, the worst.
std::vector<std::string> pressure_summary(const PressureCheck& check);

}  // namespace pna
