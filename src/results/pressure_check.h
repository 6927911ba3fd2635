// The pressure check (水圧照査) of a run's results: every node's effective
// head against the minimum dynamic pressure of its case's kind, its static head
// against the maximum static pressure, and every pipe's velocity against a
// range, per case, with the verdict and the margin.
//
// A water-supply project is judged by the ordinance on the technical standards
// of waterworks facilities (its rules for distribution facilities): at least
// 0.15 MPa of dynamic pressure where no hydrant flows, a positive pressure
// while hydrants flow, at most 0.74 MPa of static pressure. The velocity range
// is the design guide's figure, a caution unless the user makes it a
// criterion. An agricultural project has no standard figures here: its
// defaults are placeholders for the project's own design criteria.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/project_kind.h"
#include "model/results.h"

namespace pna {

// A case without hydrant flow (平常時, every agricultural case) or one in
// which hydrants flow (火災時).
enum class CaseKind { Normal, Fire };

// Whether a velocity outside its range fails the check or only cautions.
enum class VelocityRule { Guide, Criterion };

// Where a limit comes from.
enum class LimitOrigin {
    Ordinance,    // 水道施設の技術的基準を定める省令 (配水施設)
    DesignGuide,  // the design guide's figure (目安)
    Placeholder,  // a default to be replaced by the project's design criteria
    User,         // set by the user
};

// Pressures in MPa, velocities in m/s.
struct PressureLimits {
    double min_pressure = 0;       // normal cases: effective head at least this
    double fire_min_pressure = 0;  // fire cases: effective head strictly above this
    double max_pressure = 0;       // every case: static head at most this
    double min_velocity = 0;
    double max_velocity = 0;
    VelocityRule velocity_rule = VelocityRule::Guide;
    LimitOrigin min_origin = LimitOrigin::User;
    LimitOrigin fire_origin = LimitOrigin::User;
    LimitOrigin max_origin = LimitOrigin::User;
    LimitOrigin velocity_origin = LimitOrigin::User;
};

// Limits set by the user; the rest come from the project's defaults.
struct LimitOverrides {
    std::optional<double> min_pressure, fire_min_pressure, max_pressure, min_velocity, max_velocity;
    std::optional<VelocityRule> velocity_rule;
};

PressureLimits default_limits(ProjectKind kind);
PressureLimits resolve_limits(ProjectKind kind, const LimitOverrides& overrides);

// Water of 1000 kg/m3 under standard gravity (9.80665 m/s2): 1 MPa is
// 101.972 m of head.
double pressure_to_head(double mpa);  // m
double head_to_pressure(double m);    // MPa

// The texts of a limit's source, e.g. "水道施設の技術的基準を定める省令 (配水施設)".
std::string origin_text(LimitOrigin origin);

enum class Verdict { Pass, Caution, Fail, NotJudged };

// The worse of two verdicts of one node or pipe (不可 over 注意 over 可).
Verdict worse(Verdict a, Verdict b);

std::string verdict_text(Verdict v);  // 可, 注意, 不可, 対象外 (水源)

struct CaseCheck {
    int case_no = 0;
    std::string case_name;
    CaseKind kind = CaseKind::Normal;
    double min_pressure = 0;  // MPa, the minimum of the case's kind
    double min_head = 0;      // m, the same to the millimetre
    int failed_nodes = 0;     // nodes with a failed check
    int caution_pipes = 0;    // pipes outside the velocity range as a caution
    int failed_pipes = 0;     // pipes outside the range as a criterion
    Verdict verdict = Verdict::Pass;
};

struct NodeCheck {
    int case_no = 0;
    CaseKind kind = CaseKind::Normal;
    std::string node;
    bool source = false;     // not judged: the water enters the network there
    double effective = 0;    // m, as the node table prints it
    double static_head = 0;  // m, as the node table prints it
    double min_head = 0;     // m, the minimum of the case's kind
    Verdict min_verdict = Verdict::Pass;
    Verdict max_verdict = Verdict::Pass;
    double min_margin = 0;  // m, effective head - minimum head
    double max_margin = 0;  // m, maximum head - static head
    bool low() const { return min_verdict == Verdict::Fail; }
    bool high() const { return max_verdict == Verdict::Fail; }
    double margin() const { return std::min(min_margin, max_margin); }
};

struct PipeCheck {
    int case_no = 0;
    int section = 0;
    std::string from, to;
    double velocity = 0;  // m/s, as the pipe table prints it
    bool slow = false;    // below the range (else above it, when not passed)
    Verdict verdict = Verdict::Pass;
    double margin = 0;  // m/s, distance to the nearer limit, negative outside
};

struct PressureCheck {
    ProjectKind project = ProjectKind::WaterSupply;
    PressureLimits limits;
    double min_head = 0;           // m, to the millimetre
    double fire_min_head = 0;      // m, to the millimetre
    double max_head = 0;           // m, to the millimetre
    std::vector<CaseCheck> cases;  // in case order
    std::vector<NodeCheck> nodes;  // in case order, then node table order
    std::vector<PipeCheck> pipes;  // in case order, then pipe table order
    Verdict verdict =
        Verdict::Pass;  // of the whole run: the pressures (and velocities as a criterion)
};

// The cases' kinds come from CaseResults::hydrant_flow.
PressureCheck check_pressures(const Results& results, const PressureLimits& limits);

// One limit as the summary, the sheet and the guides state it.
struct CriterionLine {
    std::string item;     // 最小動水圧 (平常時)...
    std::string applies;  // the cases it applies to
    std::string rule;     // 以上, を超える, 以下, 範囲
    std::string value;    // "0.15 MPa (15.296 m)", "0.3〜3.0 m/s"
    std::string source;
    std::string proviso;  // the source's proviso, quoted
};
std::vector<CriterionLine> criterion_lines(const PressureCheck& check);

// The few lines of the progress list: the limits, the verdict, how many fail,
// the worst node and pipe, where the limits come from.
std::vector<std::string> pressure_summary(const PressureCheck& check);

}  // namespace pna
