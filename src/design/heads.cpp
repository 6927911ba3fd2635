// Hydraulic grades and pressure heads of a case: ground heights of the section
// ends, the cumulative head loss and hydraulic grade walked from the source,
// the static water levels, and the final velocity and gradient of every loop
// section.
#include "design/heads.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/walk_support.h"
#include "io/location.h"
#include "model/hydraulics.h"
#include "model/loop_devices.h"
#include "model/project_rules.h"
#include "model/run.h"

namespace pna {

namespace {

using walk::JoinIndex;
using walk::mm;

// Node indexes by name in the node list (the first of equal names).
class NodeIndex {
  public:
    explicit NodeIndex(const Tables& d) {
        int n = d.network.nodes();
        for (int k = 1; k <= n; ++k) first_.try_emplace(d.loops.node_name(k), k);
    }
    // 0 when the name is not in the list.
    int find(const std::string& name) const {
        auto it = first_.find(name);
        return it == first_.end() ? 0 : it->second;
    }

  private:
    std::unordered_map<std::string, int> first_;
};

}  // namespace

// Creates the per-case head arrays (zeroed) and gives every section the ground
// heights of its two end nodes; a name missing from the node list reads 0.
void assign_node_attributes(Run& run) {
    Tables& d = run.tables;
    int L = d.loops.loop_count;
    for (Table2<float>* t :
         {&d.case_state.gh_start, &d.case_state.gh_end, &d.case_state.cum_loss_start,
          &d.case_state.cum_loss_end, &d.case_state.grade_start, &d.case_state.grade_end,
          &d.case_state.static_start, &d.case_state.static_end, &d.case_state.adjust_change})
        t->clear();
    const NodeIndex nodes(d);
    for (int i = 1; i <= L; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            if (int k = nodes.find(d.loops.loop_from(i, j)))
                d.case_state.gh_start(i, j) = d.network.node_gh(k);
            if (int k = nodes.find(d.loops.loop_to(i, j)))
                d.case_state.gh_end(i, j) = d.network.node_gh(k);
        }
    }
}

// Walks the loops from the source: the cumulative loss grows by each section's
// loss rounded to the millimetre; a loop that starts at the end node of an
// earlier loop's section continues from there (that first section's loss is
// added unrounded). The grade is LWL less the cumulative loss.
void walk_head_losses(Run& run) {
    Tables& d = run.tables;
    const float lwl = d.control.low_water_level;
    const JoinIndex joins(d);
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            int m, l;
            if (j == 1 && joins.find(i, d.loops.loop_from(i, 1), m, l)) {
                d.case_state.cum_loss_start(i, 1) = d.case_state.cum_loss_end(m, l);
                d.case_state.cum_loss_end(i, 1) = static_cast<float>(
                    d.case_state.cum_loss_start(i, 1) + d.case_state.loop_head_loss(i, 1));
            } else {
                d.case_state.cum_loss_start(i, j) = d.case_state.cum_loss_end(i, j - 1);
                d.case_state.cum_loss_end(i, j) = static_cast<float>(
                    d.case_state.cum_loss_start(i, j) + mm(d.case_state.loop_head_loss(i, j)));
            }
            d.case_state.grade_start(i, j) = lwl - d.case_state.cum_loss_start(i, j);
            d.case_state.grade_end(i, j) = lwl - d.case_state.cum_loss_end(i, j);
        }
    }
}

namespace {

// Static levels where a closed loop carries a device: every node takes the
// highest level it can reach from the source (HWL). A pipe passes the level
// both ways; a reducing valve passes the lower of the level above it and its
// setting, a booster pump the level that arrives at it, each only in the
// direction of its record, except that a device only on routes also passes
// the level back as a plain pipe. A node the source reaches by no way takes
// HWL, as a loop that joins nothing starts at the source.
void static_levels_from_source(Tables& d) {
    const float hwl = d.control.high_water_level;
    std::unordered_map<std::string, float> level;
    level[d.loops.loop_from(1, 1)] = hwl;
    struct Link {
        const std::string *from, *to;  // in record direction
        float setting;                 // of a device at `to`, 0 for a plain pipe
        bool one_way;                  // a device on a closed loop
    };
    std::vector<Link> links;
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            const bool forward = d.loops.loop_dir(i, j) != 1;
            Link k{forward ? &d.loops.loop_from(i, j) : &d.loops.loop_to(i, j),
                   forward ? &d.loops.loop_to(i, j) : &d.loops.loop_from(i, j), 0, false};
            if (d.case_state.loop_valve_flag(i, j) == 1) {
                k.setting =
                    forward ? d.case_state.adjust_at_end(i, j) : d.case_state.adjust_at_start(i, j);
                k.one_way = loop_device_of(d, d.loops.section_no(i, j)) != nullptr;
            }
            links.push_back(k);
        }
    }
    // Levels only rise and no link raises one above HWL: at most one round per node.
    auto raise = [&](const std::string& node, float to) {
        auto [it, fresh] = level.try_emplace(node, to);
        if (!fresh && !(to > it->second)) return false;
        it->second = to;
        return true;
    };
    for (bool moved = true; moved;) {
        moved = false;
        for (const Link& k : links) {
            if (auto up = level.find(*k.from); up != level.end()) {
                const float passed = k.setting < 0 ? std::min(up->second, -k.setting) : up->second;
                moved = raise(*k.to, passed) || moved;
            }
            if (k.setting != 0 && k.one_way) continue;
            if (auto down = level.find(*k.to); down != level.end())
                moved = raise(*k.from, down->second) || moved;
        }
    }
    auto at = [&](const std::string& node) {
        auto it = level.find(node);
        return it == level.end() ? hwl : it->second;
    };
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            d.case_state.static_start(i, j) = at(d.loops.loop_from(i, j));
            d.case_state.static_end(i, j) = at(d.loops.loop_to(i, j));
        }
    }
}

}  // namespace

// Static water levels: HWL from the source, carried along every loop; a node
// already reached by an earlier loop takes that loop's level; below a reducing
// valve the level is the lower of the level above it and the valve's setting,
// and a booster pump carries the level that arrives at it. A valve on a
// section that the loop runs against its record direction stands at the
// section's start node: the levels walked before it in the loop, back to the
// loop's first node or the previous device, are those below the valve. Where
// a closed loop carries a device, every node takes the highest level it can
// reach from the source instead (static_levels_from_source), whichever way
// the loops are written.
void walk_static_levels(Run& run) {
    Tables& d = run.tables;
    const float hwl = d.control.high_water_level;
    const bool devices = d.control.adjust_count != 0;
    if (!d.case_state.loop_devices.empty()) {
        static_levels_from_source(d);
        return;
    }
    const JoinIndex joins(d);
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j)
            d.case_state.static_start(i, j) = d.case_state.static_end(i, j) = hwl;
    }
    for (int m = 1; m <= d.loops.loop_count; ++m) {
        int n = d.loops.secs(m);
        int last_device = 0;
        for (int l = 1; l <= n; ++l) {
            // The level arriving at the section's start node: the level at the
            // earlier loop's section that ends there, else the previous
            // section's; a loop that starts from no earlier loop starts at the
            // source (HWL), as the grade walk starts such a loop at the source.
            int b, k;
            const float arriving = joins.find(m, d.loops.loop_from(m, l), b, k)
                                       ? d.case_state.static_end(b, k)
                                   : l > 1 ? d.case_state.static_end(m, l - 1)
                                           : hwl;
            const bool flagged = devices && d.case_state.loop_valve_flag(m, l) == 1;
            const float setting = !flagged ? 0
                                  : d.loops.loop_dir(m, l) == 0
                                      ? d.case_state.adjust_at_end(m, l)
                                      : d.case_state.adjust_at_start(m, l);
            d.case_state.static_start(m, l) = arriving;
            d.case_state.static_end(m, l) = arriving;
            if (setting > 0) {
                last_device = l;  // booster pump: the level passes through
            } else if (setting < 0) {
                const float below = std::min(arriving, -setting);
                if (d.loops.loop_dir(m, l) == 0) {
                    d.case_state.static_end(m, l) = below;
                } else {
                    d.case_state.static_start(m, l) = below;
                    for (int q = l - 1; q > last_device; --q) {
                        d.case_state.static_end(m, q) =
                            std::min(d.case_state.static_end(m, q), below);
                        if (q > last_device + 1)
                            d.case_state.static_start(m, q) =
                                std::min(d.case_state.static_start(m, q), below);
                    }
                }
                last_device = l;
            }
            if (m == 1 && l == 1) d.case_state.static_start(1, 1) = hwl;
        }
    }
}

// Velocity and hydraulic gradient of every loop section: small water-supply
// pipes (55 mm and less) from the section's flow area and head loss, every
// other pipe by Hazen-Williams from its flow, diameter and C.
void compute_velocities(Run& run) {
    Tables& d = run.tables;
    int L = d.loops.loop_count;
    for (int i = 1; i <= L; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            const double D = d.loops.loop_diam(i, j);
            const double Q = std::fabs(d.case_state.loop_flow(i, j));
            const double C = d.case_state.loop_c(i, j);
            double v, g;
            if (is_small_water_pipe(d.control.project_kind, d.loops.loop_diam(i, j))) {
                v = flow_velocity(Q, D);
                g = std::fabs(d.case_state.loop_head_loss(i, j)) / d.loops.loop_length(i, j);
                d.case_state.sec_gradient(i, j) = static_cast<float>(g);
                d.case_state.sec_velocity(i, j) = static_cast<float>(v);
            } else {
                g = hazen_williams_gradient(hazen_williams_resistance(C, D), Q);
                d.case_state.sec_gradient(i, j) = static_cast<float>(g);
                // From the gradient as stored, a 32-bit float.
                v = hazen_williams_velocity(C, D, d.case_state.sec_gradient(i, j));
                d.case_state.sec_velocity(i, j) = static_cast<float>(v);
            }
            if (!std::isfinite(d.case_state.sec_velocity(i, j)) ||
                !std::isfinite(d.case_state.sec_gradient(i, j)))
                throw LocatedError(
                    Location::loop_section(i, j, d.loops.loop_from(i, j), d.loops.loop_to(i, j)),
                    " の流速・動水勾配が計算できません (口径 " + plain_text(D) + " m, 延長 " +
                        plain_text(d.loops.loop_length(i, j)) + " m, 係数 " + plain_text(C) + ")");
        }
    }
}

}  // namespace pna
