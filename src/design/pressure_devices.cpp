// Booster pumps and pressure-reducing valves: the settings of the adjustment
// nodes attached to the sections that lead into them, the pressure change of
// every device, the grades and cumulative losses corrected for the devices,
// and the device labels of the listing.
#include "design/pressure_devices.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "design/walk_support.h"
#include "io/location.h"
#include "model/loop_devices.h"
#include "model/run.h"
#include "model/section_device.h"

namespace pna {

namespace {

using walk::JoinIndex;
using walk::mm;

}  // namespace

// Attaches the device settings to the sections: on routes to every section
// that ends at an adjustment node; then every flagged section gets the setting
// of its own node (the last entry of that name in the adjustment list).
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
// below it). An idle device section walks as a plain pipe. A device on a
// closed loop acts as the balancing solved it (active or closed against
// reverse flow), with the grade it takes off in the loop's direction.
class ActiveDevices {
  public:
    ActiveDevices(int loops, int secs)
        : secs_(secs),
          on_(static_cast<size_t>((loops + 1) * (secs + 1)), 0),
          drop_(on_.size(), 0.0) {}
    bool operator()(int i, int j) const { return on_[at(i, j)] != 0; }
    void set(int i, int j) { on_[at(i, j)] = 1; }
    // A device on a closed loop: its drop in the loop's direction, m.
    void set_solved(int i, int j, double drop) {
        on_[at(i, j)] = 2;
        drop_[at(i, j)] = drop;
    }
    const double* solved_drop(int i, int j) const {
        return on_[at(i, j)] == 2 ? &drop_[at(i, j)] : nullptr;
    }

  private:
    size_t at(int i, int j) const { return static_cast<size_t>(i * (secs_ + 1) + j); }
    int secs_;
    std::vector<char> on_;
    std::vector<double> drop_;
};

// Cumulative losses of section (i, j) in the device walks, from the loss that
// arrives at its start node (`arriving`). A device on a closed loop adds the
// grade it takes off (a pump's rise counts negative), so that the loss stays
// the source's grade less the node's. On routes, an acting valve adds its
// change to the loss (forward) or takes it off the start (reversed) when
// valves count; an acting pump restarts the loss at its section. Any other
// section adds its loss, to the millimetre, or unrounded on the first section
// of a loop that continues from an earlier loop. Values not set keep what
// they had.
void walk_losses(Tables& d, int i, int j, double h, float arriving, bool joined,
                 const ActiveDevices& active, bool valves_count) {
    const double pipe_loss = joined ? h : mm(h);
    if (const double* drop = active.solved_drop(i, j)) {
        d.case_state.cum_loss_start(i, j) = arriving;
        d.case_state.cum_loss_end(i, j) = static_cast<float>(arriving + pipe_loss + *drop);
        return;
    }
    const SectionDevice dev = active(i, j) ? section_device(d, i, j) : SectionDevice{};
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
            static_cast<float>(d.case_state.cum_loss_start(i, j) + pipe_loss);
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

// A flow this far against a device's record direction (m3/s) shows in the
// report (0.001 L/s after rounding): the device stands against the water.
constexpr double kReverseFlow = 5e-7;

Location device_place(const Tables& d, int i, int j) {
    Location where = Location::loop_section(i, j, d.loops.loop_from(i, j), d.loops.loop_to(i, j));
    where.case_no = d.case_no;
    if (d.control.case_name.exists() && d.case_no >= 0 && d.case_no <= d.control.case_name.hi())
        where.case_name = d.control.case_name(d.case_no);
    return where;
}

std::string device_kind(bool pump) {
    return pump ? "ブースタポンプ " : "減圧弁 ";
}

// The flow in litres per second as the report prints it.
std::string litres(double flow) {
    return plain_text(round_half_up(flow * 1000.0, 3));
}

}  // namespace

// Corrects the first walk's grades and cumulative losses for the devices.
// Each device on a route compares the grade arriving at its node (its inlet
// grade) with its setting: a reducing valve lowers the grade to the setting
// when the inlet is above it, a booster pump raises it to the setting when the
// inlet is below it; a device on the other side of its inlet changes nothing,
// and so does a device that the water runs through against its record
// direction (the run warns of it). On a section that the route runs against
// its record direction the device stands at the section's start node: its
// inlet is the grade the walk brings to that node, and the grades walked
// before it, back to the route's first node or the previous acting device,
// move with the node to its setting. A device on a closed loop acts as the
// balancing solved it with the loop's flows: an active one holds its node at
// its setting, a closed one holds the difference the solution gives it. The
// changes are then taken again from the corrected grades and the losses
// walked once more.
void walk_adjusted_grades(Run& run) {
    Tables& d = run.tables;
    if (d.control.adjust_count == 0) return;
    const int L = d.loops.loop_count;
    const float lwl = d.control.low_water_level;
    const bool warn = d.pass() == Pass::Final;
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
            const SectionDevice dev = section_device(d, i, j);
            const bool forward = dev.forward_pump || dev.forward_valve;
            const bool reversed = dev.reversed_pump || dev.reversed_valve;
            const int sign = d.loops.loop_dir(i, j) == 1 ? -1 : 1;
            const LoopDevice* solved =
                (forward || reversed) ? loop_device_of(d, d.loops.section_no(i, j)) : nullptr;
            float change = 0;
            float inlet = 0;
            if (solved) {
                d.case_state.adjust_change(i, j) = 0;
                if (solved->state != DeviceState::Open) {
                    const float held = std::fabs(solved->setting);
                    inlet = static_cast<float>(arriving - h);
                    // Walked into its node with the water, an active device
                    // brings the grade to its setting; otherwise the walk
                    // crosses it with the grade the solution gives it.
                    const bool holds = solved->state == DeviceState::Active && sign > 0;
                    const double drop =
                        holds ? static_cast<double>(inlet) - held : sign * solved->change;
                    active.set_solved(i, j, drop);
                    d.case_state.grade_start(i, j) = arriving;
                    d.case_state.grade_end(i, j) =
                        holds ? held : static_cast<float>(arriving - h - drop);
                    last_active = j;
                } else if (!(i == 1 && j == 1)) {
                    d.case_state.grade_start(i, j) = arriving;
                    d.case_state.grade_end(i, j) = static_cast<float>(arriving - h);
                }
                if (i == 1 && j == 1) d.case_state.grade_start(1, 1) = lwl;
                bool loss_joined;
                const float loss = arriving_loss(d, joins, i, j, loss_joined);
                walk_losses(d, i, j, h, loss, loss_joined, active, closed);
                continue;
            }
            if (forward || reversed) {
                const float setting = std::fabs(forward ? d.case_state.adjust_at_end(i, j)
                                                        : d.case_state.adjust_at_start(i, j));
                inlet = forward ? static_cast<float>(arriving - h) : arriving;
                const bool pump = dev.forward_pump || dev.reversed_pump;
                const double record_flow = sign * d.case_state.loop_flow(i, j);
                if (record_flow <= -kReverseFlow) {
                    if (warn)
                        run.out.warn(describe(device_place(d, i, j)) + ": " + device_kind(pump) +
                                     (forward ? d.loops.loop_to(i, j) : d.loops.loop_from(i, j)) +
                                     " を水が逆向きに流れています (" + litres(record_flow) +
                                     " L/s)。この装置は働かせず、増減圧を 0 m とします");
                } else {
                    change =
                        pump ? std::max(0.0f, setting - inlet) : std::max(0.0f, inlet - setting);
                }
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
            walk_losses(d, i, j, h, loss, loss_joined, active, closed);
        }
    }

    // A device on a closed loop that closed against the water running back.
    if (warn)
        for (const LoopDevice& v : d.case_state.loop_devices)
            if (v.state == DeviceState::Closed)
                run.out.warn(describe(device_place(d, v.loop, v.pos)) + ": " +
                             device_kind(v.pump()) + v.node +
                             " は逆向きの流れを止めて閉じています (流量 0 L/s、前後の動水位の差 " +
                             plain_text(round_half_up(v.change, 3)) + " m)");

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
            walk_losses(d, i, j, d.case_state.loop_head_loss(i, j), loss, joined, active, true);
        }
    }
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
