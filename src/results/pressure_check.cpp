#include "results/pressure_check.h"

#include <cmath>

#include "io/format.h"
#include "model/project_kind.h"

namespace pna {

namespace {

constexpr double kWaterDensity = 1000.0;  // kg/m3
constexpr double kGravity = 9.80665;      // m/s2
constexpr double kPascalPerMpa = 1.0e6;

// Metres to the millimetre, as the tables print heads.
double to_mm(double m) {
    return as_printed(m, 3);
}

std::string m_text(double v) {
    return format_mask("0.000", v, false);
}

}  // namespace

double pressure_to_head(double mpa) {
    return mpa * kPascalPerMpa / (kWaterDensity * kGravity);
}

double head_to_pressure(double m) {
    return m * kWaterDensity * kGravity / kPascalPerMpa;
}

// Water supply: minimum dynamic pressure 0.15 MPa and maximum static pressure
// 0.74 MPa at the distribution pipes, velocities 0.3 to 3.0 m/s.
// Agricultural pipelines: a minimum of 0.05 MPa at the outlets, the same
// maximum static pressure, velocities 0.3 to 2.0 m/s. Every limit can be set.
PressureLimits default_limits(int project_kind) {
    if (project_kind_of(project_kind) == ProjectKind::Agricultural) return {0.05, 0.74, 0.3, 2.0};
    return {0.15, 0.74, 0.3, 3.0};
}

PressureLimits resolve_limits(int project_kind, const LimitOverrides& o) {
    PressureLimits l = default_limits(project_kind);
    if (o.min_pressure) l.min_pressure = *o.min_pressure;
    if (o.max_pressure) l.max_pressure = *o.max_pressure;
    if (o.min_velocity) l.min_velocity = *o.min_velocity;
    if (o.max_velocity) l.max_velocity = *o.max_velocity;
    return l;
}

// Heads are compared as the report prints them, against limits taken to the
// millimetre, so the sheet's figures agree with its verdicts.
PressureCheck check_pressures(const Results& results, const PressureLimits& limits) {
    PressureCheck check;
    check.limits = limits;
    check.min_head = to_mm(pressure_to_head(limits.min_pressure));
    check.max_head = to_mm(pressure_to_head(limits.max_pressure));
    size_t nodes = 0, pipes = 0;
    for (const CaseResults& c : results.cases) {
        nodes += c.nodes.size();
        pipes += c.pipes.size();
    }
    check.nodes.reserve(nodes);
    check.pipes.reserve(pipes);
    for (const CaseResults& c : results.cases) {
        for (const NodeResult& n : c.nodes) {
            NodeCheck k;
            k.case_no = c.case_no;
            k.case_name = c.case_name;
            k.node = n.name;
            k.effective = n.effective;
            k.static_head = n.static_head;
            k.min_margin = to_mm(n.effective - check.min_head);
            k.max_margin = to_mm(check.max_head - n.static_head);
            k.source = n.source;
            k.min_ok = k.source || k.min_margin >= 0;
            k.max_ok = k.source || k.max_margin >= 0;
            check.nodes.push_back(std::move(k));
        }
        for (const PipeResult& p : c.pipes) {
            PipeCheck k;
            k.case_no = c.case_no;
            k.case_name = c.case_name;
            k.section = p.section;
            k.from = p.from;
            k.to = p.to;
            k.velocity = p.velocity;
            const double v = std::fabs(p.velocity);
            k.margin = to_mm(std::min(v - limits.min_velocity, limits.max_velocity - v));
            k.ok = k.margin >= 0;
            check.pipes.push_back(std::move(k));
        }
    }
    return check;
}

std::vector<std::string> pressure_summary(const PressureCheck& check) {
    const PressureLimits& l = check.limits;
    std::vector<std::string> lines;
    lines.push_back("   水圧照査  最小動水圧 " + plain_text(l.min_pressure) + " MPa (" +
                    m_text(check.min_head) + " m)  最大静水圧 " + plain_text(l.max_pressure) +
                    " MPa (" + m_text(check.max_head) + " m)  流速 " + plain_text(l.min_velocity) +
                    "〜" + plain_text(l.max_velocity) + " m/s");
    int low = 0, high = 0, failed_nodes = 0, failed_pipes = 0, checked_nodes = 0;
    const NodeCheck* worst = nullptr;
    double worst_margin = 0;
    bool worst_is_min = true;
    for (const NodeCheck& n : check.nodes) {
        if (n.source) continue;
        ++checked_nodes;
        if (!n.min_ok) ++low;
        if (!n.max_ok) ++high;
        if (!n.min_ok || !n.max_ok) ++failed_nodes;
        for (bool is_min : {true, false}) {
            const double m = is_min ? n.min_margin : n.max_margin;
            if (!worst || m < worst_margin) {
                worst = &n;
                worst_margin = m;
                worst_is_min = is_min;
            }
        }
    }
    const PipeCheck* worst_pipe = nullptr;
    for (const PipeCheck& p : check.pipes) {
        if (!p.ok) ++failed_pipes;
        if (!worst_pipe || p.margin < worst_pipe->margin) worst_pipe = &p;
    }
    lines.push_back("     不可  節点 " + std::to_string(failed_nodes) + " / " +
                    std::to_string(checked_nodes) + " (動水圧不足 " + std::to_string(low) +
                    "  静水圧超過 " + std::to_string(high) + ")  管路 " +
                    std::to_string(failed_pipes) + " / " + std::to_string(check.pipes.size()));
    if (worst)
        lines.push_back("     最も不利な節点  ケース " + std::to_string(worst->case_no) + "  " +
                        worst->node + "  " +
                        (worst_is_min ? "有効水頭 " + m_text(worst->effective)
                                      : "静水頭 " + m_text(worst->static_head)) +
                        " m  余裕 " + m_text(worst_margin) + " m");
    if (worst_pipe)
        lines.push_back("     最も不利な管路  ケース " + std::to_string(worst_pipe->case_no) +
                        "  " + worst_pipe->from + " - " + worst_pipe->to + "  流速 " +
                        m_text(worst_pipe->velocity) + " m/s  余裕 " + m_text(worst_pipe->margin) +
                        " m/s");
    return lines;
}

}  // namespace pna
