// Booster pumps and pressure-reducing valves: the settings of the adjustment
// nodes attached to the sections that lead into them, the pressure change of
// every device, the grades and cumulative losses corrected for the devices,
// the device table of the sizing pass and the device labels of the listing.
#include "design/pressure_devices.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "design/walk_support.h"
#include "model/run.h"

namespace pna {

namespace {

using walk::JoinIndex;
using walk::mm;

// A flagged section runs into its device forward (device at its end node) when
// the loop runs it in data direction, reversed (device at its start node)
// otherwise. Its setting says pump (> 0) or valve (< 0).
struct Device {
    bool forward_pump = false, reversed_pump = false, forward_valve = false, reversed_valve = false;
};

Device device_of(const Tables& d, int i, int j) {
    Device v;
    if (d.case_state.loop_valve_flag(i, j) != 1) return v;
    if (d.loops.loop_dir(i, j) == 0) {
        v.forward_pump = d.case_state.adjust_at_end(i, j) > 0;
        v.forward_valve = d.case_state.adjust_at_end(i, j) < 0;
    } else if (d.loops.loop_dir(i, j) == 1) {
        v.reversed_pump = d.case_state.adjust_at_start(i, j) > 0;
        v.reversed_valve = d.case_state.adjust_at_start(i, j) < 0;
    }
    return v;
}

}  // namespace

namespace {

// Whether a network record runs a pipe from node a to node b.
bool record_runs(const Tables& d, const std::string& a, const std::string& b) {
    const int n = d.network.nodes();
    for (int r = 1; r <= n; ++r) {
        if (d.network.link_node(r) != a) continue;
        for (int s = 1; s <= 3; ++s)
            if (d.network.link_succ(r, s) == b) return true;
    }
    return false;
}

}  // namespace

std::vector<std::pair<int, std::string>> closed_loop_device_warnings(const Tables& d) {
    std::vector<std::pair<int, std::string>> lines;
    for (int k = 1; k <= d.control.adjust_count; ++k) {
        const std::string& node = d.devices.adjust_node(k);
        bool listed = false;
        for (int i = 1; i <= d.loops.loop_count && !listed; ++i) {
            if (d.loops.open_route(i) != 0) continue;
            const int n = d.loops.secs(i);
            for (int j = 1; j <= n && !listed; ++j) {
                const std::string& from = d.loops.loop_from(i, j);
                const std::string& to = d.loops.loop_to(i, j);
                if ((to == node && record_runs(d, from, to)) ||
                    (from == node && record_runs(d, to, from))) {
                    lines.push_back(
                        {k, "加減圧節点 " + node + " は閉合管網 " + plain_text(d.loops.loop_id(i)) +
                                " にあります。その増減圧は流量修正の後に動水位へ掛けるもので、"
                                "閉合管網の流量には入りません"});
                    listed = true;
                }
            }
        }
    }
    return lines;
}

// Attaches the device settings to the sections: on routes to every section that
// ends at an adjustment node; on closed loops every adjustment node takes the
// setting of the first one met in loop order (a persistent change of the
// adjustment table); then every flagged section gets the setting of its node.
void set_adjust_settings(Run& run) {
    Tables& d = run.tables;
    const int L = d.loops.loop_count;
    d.case_state.adjust_at_start.clear();
    d.case_state.adjust_at_end.clear();
    if (d.control.adjust_count == 0) return;

    for (int i = 1; i <= L; ++i) {
        if (d.loops.open_route(i) != 1) continue;
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j)
            for (int k = 1; k <= d.control.adjust_count; ++k)
                if (d.devices.adjust_node(k) == d.loops.loop_to(i, j)) {
                    d.case_state.adjust_at_end(i, j) = d.devices.adjust_head(k);
                    break;
                }
    }

    bool found = false;
    float closed_setting = 0;
    for (int i = 1; i <= L && !found; ++i) {
        if (d.loops.open_route(i) != 0) continue;
        int n = d.loops.secs(i);
        for (int j = 1; j <= n && !found; ++j)
            for (int k = 1; k <= d.control.adjust_count; ++k)
                if (d.devices.adjust_node(k) == d.loops.loop_to(i, j)) {
                    closed_setting = d.devices.adjust_head(k);
                    found = true;
                    break;
                }
    }
    if (found) {
        for (int i = 1; i <= L; ++i) {
            if (d.loops.open_route(i) != 0) continue;
            int n = d.loops.secs(i);
            for (int j = 1; j <= n; ++j)
                for (int k = 1; k <= d.control.adjust_count; ++k)
                    if ((d.devices.adjust_node(k) == d.loops.loop_to(i, j) &&
                         d.loops.loop_dir(i, j) == 0) ||
                        (d.devices.adjust_node(k) == d.loops.loop_from(i, j) &&
                         d.loops.loop_dir(i, j) == 1))
                        d.devices.adjust_head(k) = closed_setting;
        }
    }

    for (int k = 1; k <= d.control.adjust_count; ++k)
        for (int i = 1; i <= L; ++i) {
            int n = d.loops.secs(i);
            for (int j = 1; j <= n; ++j) {
                if (d.case_state.loop_valve_flag(i, j) != 1) continue;
                if (d.loops.loop_dir(i, j) == 0 &&
                    d.loops.loop_to(i, j) == d.devices.adjust_node(k))
                    d.case_state.adjust_at_end(i, j) = d.devices.adjust_head(k);
                if (d.loops.loop_dir(i, j) == 1 &&
                    d.loops.loop_from(i, j) == d.devices.adjust_node(k))
                    d.case_state.adjust_at_start(i, j) = d.devices.adjust_head(k);
            }
        }
}

namespace {

// Which device sections act in this case: a device acts when it changes the
// grade (a valve whose inlet grade is above its setting, a pump whose inlet is
// below it). An idle device section walks as a plain pipe.
class ActiveDevices {
  public:
    ActiveDevices(int loops, int secs)
        : secs_(secs), on_(static_cast<size_t>((loops + 1) * (secs + 1)), 0) {}
    bool operator()(int i, int j) const { return on_[at(i, j)] != 0; }
    void set(int i, int j) { on_[at(i, j)] = 1; }

  private:
    size_t at(int i, int j) const { return static_cast<size_t>(i * (secs_ + 1) + j); }
    int secs_;
    std::vector<char> on_;
};

// Cumulative losses of section (i, j) in the device walks, from the loss that
// arrives at its start node (`arriving`). An acting valve adds its change to
// the loss (forward) or takes it off the start (reversed) when valves count;
// an acting pump restarts the loss at its section; any other section adds its
// loss, to the millimetre, or unrounded on the first section of a loop that
// continues from an earlier loop. Values not set keep what they had.
void walk_losses(Tables& d, int i, int j, double h, float arriving, bool joined, bool active,
                 bool valves_count) {
    const Device dev = active ? device_of(d, i, j) : Device{};
    const float change = d.case_state.adjust_change(i, j);
    if (valves_count && dev.forward_valve) {
        d.case_state.cum_loss_start(i, j) = arriving;
        d.case_state.cum_loss_end(i, j) = d.case_state.cum_loss_start(i, j) + change;
    } else if (valves_count && dev.reversed_valve) {
        d.case_state.cum_loss_start(i, j) = arriving - change;
    } else if (dev.forward_pump) {
        d.case_state.cum_loss_start(i, j) = 0;
        d.case_state.cum_loss_end(i, j) = static_cast<float>(h);
    } else if (dev.reversed_pump) {
        d.case_state.cum_loss_start(i, j) = 0;
    } else {
        d.case_state.cum_loss_start(i, j) = arriving;
        d.case_state.cum_loss_end(i, j) =
            static_cast<float>(d.case_state.cum_loss_start(i, j) + (joined ? h : mm(h)));
    }
}

// The cumulative loss arriving at the start node of section (i, j): from the
// previous section, or at the first section from the earlier loop's section
// that ends at the loop's first node (`joined`), or 0 at the source.
float arriving_loss(const Tables& d, const JoinIndex& joins, int i, int j, bool& joined) {
    int m, l;
    joined = j == 1 && joins.find(i, d.loops.loop_from(i, 1), m, l);
    return joined ? d.case_state.cum_loss_end(m, l) : d.case_state.cum_loss_end(i, j - 1);
}

}  // namespace

// Corrects the first walk's grades and cumulative losses for the devices.
// Each device compares the grade arriving at its node (its inlet grade) with
// its setting: a reducing valve lowers the grade to the setting when the inlet
// is above it, a booster pump raises it to the setting when the inlet is below
// it; a device on the other side of its inlet changes nothing. On a section
// that the loop runs against its record direction the device stands at the
// section's start node: its inlet is the grade the walk brings to that node,
// and the grades walked before it in the loop, back to the loop's first node
// or the previous acting device, move with the node to its setting. Devices on
// closed loops act on the balanced flows, like those on routes. The changes are
// then taken again from the corrected grades and the losses walked once more.
void walk_adjusted_grades(Run& run) {
    Tables& d = run.tables;
    if (d.control.adjust_count == 0) return;
    const int L = d.loops.loop_count;
    const float lwl = d.control.low_water_level;
    ActiveDevices active(L, d.loops.max_secs());
    const JoinIndex joins(d);

    // Device walk: grades and losses along every loop with the devices applied.
    for (int i = 1; i <= L; ++i) {
        const bool closed = d.loops.open_route(i) == 0;
        int n = d.loops.secs(i);
        int last_active = 0;  // position of the last acting device of this loop
        for (int j = 1; j <= n; ++j) {
            const double h = d.case_state.loop_head_loss(i, j);
            int m, l;
            const bool joined = j == 1 && joins.find(i, d.loops.loop_from(i, 1), m, l);
            // The grade arriving at the start node; a later loop that starts at
            // no earlier loop's node starts at the source, as in the first walk.
            const float arriving = joined  ? d.case_state.grade_end(m, l)
                                   : j > 1 ? d.case_state.grade_end(i, j - 1)
                                           : lwl;
            const Device dev = device_of(d, i, j);
            const bool forward = dev.forward_pump || dev.forward_valve;
            const bool reversed = dev.reversed_pump || dev.reversed_valve;
            float change = 0;
            float inlet = 0;
            if (forward || reversed) {
                const float setting = std::fabs(forward ? d.case_state.adjust_at_end(i, j)
                                                        : d.case_state.adjust_at_start(i, j));
                inlet = forward ? static_cast<float>(arriving - h) : arriving;
                const bool pump = dev.forward_pump || dev.reversed_pump;
                change = pump ? std::max(0.0f, setting - inlet) : std::max(0.0f, inlet - setting);
            }
            d.case_state.adjust_change(i, j) = change;
            if (change > 0) {
                active.set(i, j);
                const bool pump = dev.forward_pump || dev.reversed_pump;
                if (forward) {
                    d.case_state.grade_start(i, j) = arriving;
                    d.case_state.grade_end(i, j) = pump ? inlet + change : inlet - change;
                } else {
                    // The device node holds its setting; walking on against the
                    // record direction crosses the device back to its inlet side.
                    const float shift = pump ? change : -change;
                    d.case_state.grade_start(i, j) = arriving + shift;
                    d.case_state.grade_end(i, j) = pump ? d.case_state.grade_start(i, j) - change
                                                        : d.case_state.grade_start(i, j) + change;
                    for (int k = j - 1; k > last_active; --k) {
                        d.case_state.grade_end(i, k) += shift;
                        if (k > last_active + 1) d.case_state.grade_start(i, k) += shift;
                    }
                }
                last_active = j;
            } else if (!(i == 1 && j == 1)) {
                d.case_state.grade_start(i, j) = arriving;
                d.case_state.grade_end(i, j) =
                    static_cast<float>(d.case_state.grade_start(i, j) - h);
            }
            if (i == 1 && j == 1) d.case_state.grade_start(1, 1) = lwl;

            bool loss_joined;
            const float loss = arriving_loss(d, joins, i, j, loss_joined);
            walk_losses(d, i, j, h, loss, loss_joined, active(i, j), closed);
        }
    }

    // The changes as the corrected grades show them, to the millimetre; an idle
    // device shows no change.
    for (int i = 1; i <= L; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            d.case_state.adjust_change(i, j) = 0;
            if (d.case_state.loop_valve_flag(i, j) == 1 && active(i, j))
                d.case_state.adjust_change(i, j) =
                    static_cast<float>(mm(std::fabs(static_cast<float>(
                        d.case_state.grade_start(i, j) - d.case_state.grade_end(i, j)))));
        }
    }

    // Second loss walk with these changes, on routes and closed loops alike.
    for (int i = 1; i <= L; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            bool joined;
            const float loss = arriving_loss(d, joins, i, j, joined);
            walk_losses(d, i, j, d.case_state.loop_head_loss(i, j), loss, joined, active(i, j),
                        true);
        }
    }
}

// The device table of the sizing pass, on the progress list: upstream grade,
// downstream grade (in the direction of the network records) and the change,
// negative for a reducing valve.
void print_adjust_table(Run& run) {
    Tables& d = run.tables;
    if (d.pass() != Pass::Sizing || d.control.adjust_count == 0) return;
    OutputChannel& out = run.out;
    constexpr NumberMask mask{"#####0.##0"};
    out.put_blank_progress();
    out.put_progress(" 節点                        一次圧    二次圧    増減圧    ");
    out.put_progress("                               (m)       (m)       (m)     ");
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            const Device dev = device_of(d, i, j);
            const float gs = d.case_state.grade_start(i, j), ge = d.case_state.grade_end(i, j),
                        ch = d.case_state.adjust_change(i, j);
            std::string row;
            if (dev.forward_pump)
                row = "  " + pad_right(4, d.loops.loop_to(i, j)) + "  ブ-スタ-ポンプ   " +
                      fmt_right(mask, gs) + fmt_right(mask, ge) + fmt_right(mask, ch);
            else if (dev.reversed_pump)
                row = "  " + pad_right(4, d.loops.loop_from(i, j)) + "  ブ-スタ-ポンプ   " +
                      fmt_right(mask, ge) + fmt_right(mask, gs) + fmt_right(mask, ch);
            else if (dev.reversed_valve)
                row = "  " + pad_right(4, d.loops.loop_from(i, j)) + "  減　圧　弁 　　  " +
                      fmt_right(mask, ge) + fmt_right(mask, gs) + fmt_right(mask, -ch);
            else if (dev.forward_valve)
                row = "  " + pad_right(4, d.loops.loop_to(i, j)) + "  減　圧　弁　　　 " +
                      fmt_right(mask, gs) + fmt_right(mask, ge) + fmt_right(mask, -ch);
            else
                continue;
            out.put_progress(row);
        }
    }
    out.put_blank_progress();
    out.put_blank_progress();
    out.confirm_continue();
}

// Labels the device sections for the route listing and makes the change of a
// reducing valve negative.
void label_adjust_devices(Run& run) {
    Tables& d = run.tables;
    d.case_state.adjust_label.clear();
    if (d.control.adjust_count == 0) return;
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            const float s = d.case_state.adjust_at_start(i, j),
                        e = d.case_state.adjust_at_end(i, j);
            if (s < 0 || e < 0)
                d.case_state.adjust_change(i, j) = -d.case_state.adjust_change(i, j);
            if (d.case_state.loop_valve_flag(i, j) == 1 && (s > 0 || e > 0))
                d.case_state.adjust_label(i, j) = "  ブ-スタ-ポンプ = ";
            if (d.case_state.loop_valve_flag(i, j) == 1 && (s < 0 || e < 0))
                d.case_state.adjust_label(i, j) = "  減圧弁 = ";
        }
    }
}

}  // namespace pna
