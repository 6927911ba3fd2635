/*
 * Turns a run's results into the pressure check and its texts: resolve_limits starts from the
 * project kind's defaults and applies the user's overrides, check_pressures converts those limits
 * to heads and judges every node and pipe of every case, and criterion_lines and pressure_summary
 * turn the finished PressureCheck into the lines that are printed. Each PressureCheck carries its
 * own limits and rounded heads, so the two text functions need nothing but the check.
 */
#include "results/pressure_check.h"

#include <algorithm>
#include <cmath>

#include "io/format.h"
#include "model/project_kind.h"

namespace pna {

// Ranks Fail over Caution over Pass over NotJudged, so a judged verdict always beats NotJudged; on
// a tie the first argument is returned, e.g. worse(Caution, Pass) is Caution.
Verdict worse(Verdict a, Verdict b) {
    auto rank = [](Verdict v) {
        switch (v) {
            case Verdict::Fail:
                return 3;
            case Verdict::Caution:
                return 2;
            case Verdict::Pass:
                return 1;
            case Verdict::NotJudged:
                return 0;
        }
        // Reached only by a value outside the four enumerators.
        return 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

namespace {

// With these figures 0.15 MPa is 150000 / 9806.65 = 15.296 m of head and 0.74 MPa is 75.459 m.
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

std::string mpa_text(double mpa, double head) {
    return plain_text(mpa) + " MPa (" + m_text(head) + " m)";
}

// A velocity with at least one decimal: 3.0, 0.3, 0.25.
std::string velocity_text(double v) {
    // A velocity that is a whole number of tenths keeps one decimal, so 3 prints as 3.0; 0.25
    // gives 2.5 tenths, which is not whole, so it goes to plain_text.
    if (std::fabs(v * 10 - std::round(v * 10)) < 1e-9) return format_mask("0.0", v, false);
    return plain_text(v);
}

// Quoted by criterion_lines only beside limits whose origin is the ordinance.
constexpr const char* kProviso = "給水に支障がない場合は、この限りでない";

}  // namespace

// head_to_pressure is its exact inverse, so a head converted back gives the same MPa up to
// floating-point rounding.
double pressure_to_head(double mpa) {
    return mpa * kPascalPerMpa / (kWaterDensity * kGravity);
}

double head_to_pressure(double m) {
    return m * kWaterDensity * kGravity / kPascalPerMpa;
}

// Water supply: the ordinance's 0.15 MPa of dynamic pressure where no hydrant
// flows, a positive pressure while hydrants flow, 0.74 MPa of static pressure
// at most; the design guide's 0.3 to 3.0 m/s. Agricultural pipelines: 0.05
// and 0.74 MPa, 0.3 to 2.0 m/s, all placeholders.
PressureLimits default_limits(ProjectKind kind) {
    PressureLimits l;
    if (kind == ProjectKind::Agricultural) {
        l.min_pressure = 0.05;
        l.fire_min_pressure = 0;
        l.max_pressure = 0.74;
        l.min_velocity = 0.3;
        l.max_velocity = 2.0;
        // Every agricultural origin is Placeholder, so the sheet asks for the project's own
        // criteria on all four lines.
        l.min_origin = l.fire_origin = l.max_origin = l.velocity_origin = LimitOrigin::Placeholder;
        return l;
    }
    l.min_pressure = 0.15;
    // Zero here still means something: fire cases must stay strictly above it, so a node at
    // exactly 0.000 m fails.
    l.fire_min_pressure = 0;
    l.max_pressure = 0.74;
    l.min_velocity = 0.3;
    l.max_velocity = 3.0;
    l.min_origin = l.fire_origin = l.max_origin = LimitOrigin::Ordinance;
    l.velocity_origin = LimitOrigin::DesignGuide;
    return l;
}

PressureLimits resolve_limits(ProjectKind kind, const LimitOverrides& o) {
    PressureLimits l = default_limits(kind);
    // An override that is given replaces the default and marks its origin User; one that is absent
    // leaves both value and origin alone.
    auto set = [](double& value, LimitOrigin& origin, const std::optional<double>& v) {
        if (!v) return;
        value = *v;
        origin = LimitOrigin::User;
    };
    set(l.min_pressure, l.min_origin, o.min_pressure);
    set(l.fire_min_pressure, l.fire_origin, o.fire_min_pressure);
    set(l.max_pressure, l.max_origin, o.max_pressure);
    set(l.min_velocity, l.velocity_origin, o.min_velocity);
    set(l.max_velocity, l.velocity_origin, o.max_velocity);
    // Choosing Criterion marks the velocity origin User even with the default range, since the
    // rule is then the user's; choosing Guide leaves the origin as it was.
    if (o.velocity_rule) {
        l.velocity_rule = *o.velocity_rule;
        if (l.velocity_rule == VelocityRule::Criterion) l.velocity_origin = LimitOrigin::User;
    }
    return l;
}

std::string origin_text(LimitOrigin origin) {
    switch (origin) {
        case LimitOrigin::Ordinance:
            return "水道施設の技術的基準を定める省令 (配水施設)";
        case LimitOrigin::DesignGuide:
            return "水道施設設計指針の目安";
        case LimitOrigin::Placeholder:
            return "既定値 (事業の設計基準の値を指定してください)";
        case LimitOrigin::User:
            return "利用者の指定";
    }
    return {};
}

std::string verdict_text(Verdict v) {
    switch (v) {
        case Verdict::Pass:
            return "可";
        case Verdict::Caution:
            return "注意";
        case Verdict::Fail:
            return "不可";
        case Verdict::NotJudged:
            return "対象外 (水源)";
    }
    return {};
}

// Heads are compared as the report prints them, against limits taken to the
// millimetre, so the sheet's figures agree with its verdicts. A fire case's
// minimum is a pressure to stay above: its margin must be positive.
PressureCheck check_pressures(const Results& results, const PressureLimits& limits) {
    PressureCheck check;
    check.project = project_kind_of(results.project_kind);
    check.limits = limits;
    // The limits are converted and rounded once here, so every node in every case is measured
    // against the same printed figure, e.g. 15.296 m for 0.15 MPa.
    check.min_head = to_mm(pressure_to_head(limits.min_pressure));
    check.fire_min_head = to_mm(pressure_to_head(limits.fire_min_pressure));
    check.max_head = to_mm(pressure_to_head(limits.max_pressure));
    const std::vector<const CaseResults*> order = results.in_case_order();
    // The totals over all cases let both vectors be reserved once before they are filled.
    size_t nodes = 0, pipes = 0;
    for (const CaseResults* c : order) {
        nodes += c->nodes.size();
        pipes += c->pipes.size();
    }
    check.nodes.reserve(nodes);
    check.pipes.reserve(pipes);
    // The verdict given to any pipe outside its range: Fail when the range is a criterion,
    // otherwise only Caution.
    const Verdict outside =
        limits.velocity_rule == VelocityRule::Criterion ? Verdict::Fail : Verdict::Caution;
    for (const CaseResults* c : order) {
        CaseCheck cc;
        cc.case_no = c->case_no;
        cc.case_name = c->case_name;
        // Relies on CaseResults::hydrant_flow being set before this call; mark_hydrant_cases does
        // that.
        cc.kind = c->hydrant_flow ? CaseKind::Fire : CaseKind::Normal;
        const bool fire = cc.kind == CaseKind::Fire;
        cc.min_pressure = fire ? limits.fire_min_pressure : limits.min_pressure;
        cc.min_head = fire ? check.fire_min_head : check.min_head;
        for (const NodeResult& n : c->nodes) {
            NodeCheck k;
            k.case_no = c->case_no;
            k.kind = cc.kind;
            k.node = n.name;
            k.source = n.source;
            k.effective = n.effective;
            k.static_head = n.static_head;
            k.min_head = cc.min_head;
            // Margins are rounded like the printed heads, so a sign shown on the sheet matches the
            // verdict; e.g. an effective head of 20.000 m against 15.296 m gives 4.704.
            k.min_margin = to_mm(n.effective - cc.min_head);
            k.max_margin = to_mm(check.max_head - n.static_head);
            // Source nodes get NotJudged on both sides and never count toward failed_nodes.
            if (k.source) {
                k.min_verdict = k.max_verdict = Verdict::NotJudged;
            } else {
                // A fire case needs a strictly positive margin while a normal case accepts zero,
                // so a margin of 0.000 passes in a normal case and fails in a fire case.
                const bool min_ok = fire ? k.min_margin > 0 : k.min_margin >= 0;
                k.min_verdict = min_ok ? Verdict::Pass : Verdict::Fail;
                k.max_verdict = k.max_margin >= 0 ? Verdict::Pass : Verdict::Fail;
                // A node that is both low and high counts once.
                if (k.low() || k.high()) ++cc.failed_nodes;
            }
            check.nodes.push_back(std::move(k));
        }
        for (const PipeResult& p : c->pipes) {
            PipeCheck k;
            k.case_no = c->case_no;
            k.section = p.section;
            k.from = p.from;
            k.to = p.to;
            k.velocity = p.velocity;
            // The absolute value is used, so the direction of flow in the pipe does not affect the
            // judgement.
            const double v = std::fabs(p.velocity);
            // The distance to the nearer bound, negative outside: v = 3.2 against 0.3 to 3.0 gives
            // min(2.9, -0.2) = -0.2.
            k.margin = to_mm(std::min(v - limits.min_velocity, limits.max_velocity - v));
            k.slow = v < limits.min_velocity;
            k.verdict = k.margin >= 0 ? Verdict::Pass : outside;
            // Each pipe adds to exactly one of the two counters, or to neither when it passes.
            if (k.verdict == Verdict::Caution) ++cc.caution_pipes;
            if (k.verdict == Verdict::Fail) ++cc.failed_pipes;
            check.pipes.push_back(std::move(k));
        }
        // Caution pipes leave the case at Pass; only failed nodes or failed pipes make it Fail.
        cc.verdict = cc.failed_nodes + cc.failed_pipes > 0 ? Verdict::Fail : Verdict::Pass;
        // The run's verdict starts at Pass and can only move to Fail, so a caution never shows in
        // it.
        if (cc.verdict == Verdict::Fail) check.verdict = Verdict::Fail;
        check.cases.push_back(std::move(cc));
    }
    return check;
}

std::vector<CriterionLine> criterion_lines(const PressureCheck& k) {
    const PressureLimits& l = k.limits;
    std::vector<CriterionLine> lines;
    const bool water = k.project == ProjectKind::WaterSupply;
    auto proviso = [](LimitOrigin o) {
        return std::string(o == LimitOrigin::Ordinance ? kProviso : "");
    };
    lines.push_back({"最小動水圧", water ? "消火栓を使わないケース (平常時)" : "すべてのケース",
                     "以上", mpa_text(l.min_pressure, k.min_head), origin_text(l.min_origin),
                     proviso(l.min_origin)});
    // Agricultural projects have no fire line, so there are three criterion lines for them and
    // four for water supply.
    if (water)
        lines.push_back({"最小動水圧 (火災時)",
                         "消火栓を使うケース (火災時)",
                         "を超える",
                         mpa_text(l.fire_min_pressure, k.fire_min_head),
                         origin_text(l.fire_origin),
                         {}});
    lines.push_back({"最大静水圧", "すべてのケース", "以下", mpa_text(l.max_pressure, k.max_head),
                     origin_text(l.max_origin), proviso(l.max_origin)});
    const bool criterion = l.velocity_rule == VelocityRule::Criterion;
    lines.push_back({"流速",
                     "すべてのケース",
                     criterion ? "範囲 (外れると不可)" : "範囲 (目安: 外れると注意)",
                     velocity_text(l.min_velocity) + "〜" + velocity_text(l.max_velocity) + " m/s",
                     origin_text(l.velocity_origin),
                     {}});
    return lines;
}

std::vector<std::string> pressure_summary(const PressureCheck& check) {
    std::vector<std::string> lines;
    const std::vector<CriterionLine> criteria = criterion_lines(check);
    for (size_t i = 0; i < criteria.size(); ++i) {
        const CriterionLine& c = criteria[i];
        // Only the first line carries the heading; the rest are indented to the same column.
        lines.push_back(std::string(i == 0 ? "   水圧照査  " : "             ") + c.item + " " +
                        c.value + " " + c.rule + "  " + c.applies + "  出典: " + c.source);
    }
    int low = 0, high = 0, failed_nodes = 0, checked_nodes = 0, caution = 0, failed_pipes = 0;
    const NodeCheck* worst = nullptr;
    for (const NodeCheck& n : check.nodes) {
        // Source nodes are left out of both the counts and the search for the worst node.
        if (n.source) continue;
        ++checked_nodes;
        low += n.low();
        high += n.high();
        failed_nodes += n.low() || n.high();
        // The worst node has the smallest of its two margins; on a tie the earlier node in case
        // order is kept.
        if (!worst || n.margin() < worst->margin()) worst = &n;
    }
    const PipeCheck* worst_pipe = nullptr;
    for (const PipeCheck& p : check.pipes) {
        caution += p.verdict == Verdict::Caution;
        failed_pipes += p.verdict == Verdict::Fail;
        // Passing pipes take part too, so with any pipes at all a worst pipe is always reported.
        if (!worst_pipe || p.margin < worst_pipe->margin) worst_pipe = &p;
    }
    const bool criterion = check.limits.velocity_rule == VelocityRule::Criterion;
    lines.push_back("     判定 " + verdict_text(check.verdict) + "  不可の節点 " +
                    std::to_string(failed_nodes) + " / " + std::to_string(checked_nodes) +
                    " (動水圧不足 " + std::to_string(low) + "  静水圧超過 " + std::to_string(high) +
                    ")  流速が範囲外の管路 " + std::to_string(criterion ? failed_pipes : caution) +
                    " / " + std::to_string(check.pipes.size()) +
                    (criterion ? " (不可)" : " (注意)"));
    // Falls back to the number alone when no CaseCheck has that case number.
    auto case_label = [&](int case_no) {
        for (const CaseCheck& c : check.cases)
            if (c.case_no == case_no)
                return "ケース " + std::to_string(case_no) + " " + c.case_name;
        return "ケース " + std::to_string(case_no);
    };
    if (worst) {
        // Names the side that gave the worst margin; on equal margins the minimum-pressure side is
        // shown.
        const bool by_min = worst->min_margin <= worst->max_margin;
        lines.push_back("     最も不利な節点  " + case_label(worst->case_no) + "  " + worst->node +
                        "  " +
                        (by_min ? "有効水頭 " + m_text(worst->effective) + " m (基準 " +
                                      m_text(worst->min_head) + " m)"
                                : "静水頭 " + m_text(worst->static_head) + " m (基準 " +
                                      m_text(check.max_head) + " m)") +
                        "  余裕 " + m_text(worst->margin()) + " m");
    }
    if (worst_pipe)
        lines.push_back("     最も不利な管路  " + case_label(worst_pipe->case_no) + "  " +
                        worst_pipe->from + " - " + worst_pipe->to + "  流速 " +
                        m_text(worst_pipe->velocity) + " m/s  余裕 " + m_text(worst_pipe->margin) +
                        " m/s");
    return lines;
}

}  // namespace pna
