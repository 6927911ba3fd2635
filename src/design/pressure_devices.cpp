// Booster pumps and pressure-reducing valves: the settings of the adjustment
// nodes attached to the sections that lead into them, the pressure change of
// every device, the grades and cumulative losses corrected for the devices,
// the device table of the sizing pass and the device labels of the listing.
#include "design/pressure_devices.h"

#include <cmath>
#include <string>

#include "design/walk_support.h"
#include "model/run.h"

namespace pna {

namespace {

using walk::find_join;
using walk::mm;
using walk::sec_count;

bool is_adjust_node(const Tables& d, const std::string& name) {
    for (int k = 1; k <= d.adjust_count; ++k)
        if (d.adjust_node(k) == name) return true;
    return false;
}

// A flagged section runs into its device forward (device at its end node) when
// the loop runs it in data direction, reversed (device at its start node)
// otherwise. Its setting says pump (> 0) or valve (< 0).
struct Device {
    bool forward_pump = false, reversed_pump = false, forward_valve = false, reversed_valve = false;
};

Device device_of(const Tables& d, int i, int j) {
    Device v;
    if (d.loop_valve_flag(i, j) != 1) return v;
    if (d.loop_dir(i, j) == 0) {
        v.forward_pump = d.adjust_at_end(i, j) > 0;
        v.forward_valve = d.adjust_at_end(i, j) < 0;
    } else if (d.loop_dir(i, j) == 1) {
        v.reversed_pump = d.adjust_at_start(i, j) > 0;
        v.reversed_valve = d.adjust_at_start(i, j) < 0;
    }
    return v;
}

}  // namespace

// Attaches the device settings to the sections: on routes to every section that
// ends at an adjustment node; on closed loops every adjustment node takes the
// setting of the first one met in loop order (a persistent change of the
// adjustment table); then every flagged section gets the setting of its node.
void set_adjust_settings(Run& run) {
    Tables& d = run.tables;
    const int L = d.loop_count;
    const int S = ix(d.max_loop_secs);
    d.adjust_at_start.dim(L, S);
    d.adjust_at_end.dim(L, S);
    if (d.adjust_count == 0) return;

    for (int i = 1; i <= L; ++i) {
        if (d.open_route(i) != 1) continue;
        int n = sec_count(d, i);
        for (int j = 1; j <= n; ++j)
            for (int k = 1; k <= d.adjust_count; ++k)
                if (d.adjust_node(k) == d.loop_to(i, j)) {
                    d.adjust_at_end(i, j) = d.adjust_head(k);
                    break;
                }
    }

    bool found = false;
    float closed_setting = 0;
    for (int i = 1; i <= L && !found; ++i) {
        if (d.open_route(i) != 0) continue;
        int n = sec_count(d, i);
        for (int j = 1; j <= n && !found; ++j)
            for (int k = 1; k <= d.adjust_count; ++k)
                if (d.adjust_node(k) == d.loop_to(i, j)) {
                    closed_setting = d.adjust_head(k);
                    found = true;
                    break;
                }
    }
    if (found) {
        for (int i = 1; i <= L; ++i) {
            if (d.open_route(i) != 0) continue;
            int n = sec_count(d, i);
            for (int j = 1; j <= n; ++j)
                for (int k = 1; k <= d.adjust_count; ++k)
                    if ((d.adjust_node(k) == d.loop_to(i, j) && d.loop_dir(i, j) == 0) ||
                        (d.adjust_node(k) == d.loop_from(i, j) && d.loop_dir(i, j) == 1))
                        d.adjust_head(k) = closed_setting;
        }
    }

    for (int k = 1; k <= d.adjust_count; ++k)
        for (int i = 1; i <= L; ++i) {
            int n = sec_count(d, i);
            for (int j = 1; j <= n; ++j) {
                if (d.loop_valve_flag(i, j) != 1) continue;
                if (d.loop_dir(i, j) == 0 && d.loop_to(i, j) == d.adjust_node(k))
                    d.adjust_at_end(i, j) = d.adjust_head(k);
                if (d.loop_dir(i, j) == 1 && d.loop_from(i, j) == d.adjust_node(k))
                    d.adjust_at_start(i, j) = d.adjust_head(k);
            }
        }
}

namespace {

// Cumulative losses of section (i, j) in the device walks. A valve adds its
// change to the loss (forward) or takes it off the start (reversed) when
// valves count, a pump restarts the loss at its section; any other section
// adds its loss to the millimetre. Values not set keep what they had.
void walk_losses(Tables& d, int i, int j, double h, bool valves_count) {
    const Device dev = device_of(d, i, j);
    const float change = d.adjust_change(i, j);
    if (valves_count && dev.forward_valve) {
        d.cum_loss_start(i, j) = d.cum_loss_end(i, j - 1);
        d.cum_loss_end(i, j) = d.cum_loss_start(i, j) + change;
    } else if (valves_count && dev.reversed_valve) {
        d.cum_loss_start(i, j) = d.cum_loss_end(i, j - 1) - change;
    } else if (dev.forward_pump) {
        d.cum_loss_start(i, j) = 0;
        d.cum_loss_end(i, j) = static_cast<float>(h);
    } else if (dev.reversed_pump) {
        d.cum_loss_start(i, j) = 0;
    } else {
        d.cum_loss_start(i, j) = d.cum_loss_end(i, j - 1);
        d.cum_loss_end(i, j) = static_cast<float>(d.cum_loss_start(i, j) + mm(h));
    }
}

}  // namespace

// Corrects the first walk's grades and cumulative losses for the devices.
// A route device brings the grade at its node to the magnitude of its setting
// (the change is taken as a magnitude); closed-loop devices share one change,
// from the first forward device section of a closed loop. The changes are then
// taken again from the corrected grades and the losses walked once more.
void walk_adjusted_grades(Run& run) {
    Tables& d = run.tables;
    if (d.adjust_count == 0) return;
    const int L = d.loop_count;
    const float lwl = d.low_water_level;

    // Route devices: the change that brings the arriving grade to the setting.
    for (int i = 1; i <= L; ++i) {
        if (d.open_route(i) != 1) continue;
        int n = sec_count(d, i);
        for (int j = 1; j <= n; ++j)
            if (d.loop_dir(i, j) == 0 && d.loop_valve_flag(i, j) == 1 &&
                is_adjust_node(d, d.loop_to(i, j)))
                d.adjust_change(i, j) =
                    std::fabs(d.grade_end(i, j) - std::fabs(d.adjust_at_end(i, j)));
    }

    // Closed-loop devices: one signed change, kept from earlier cases when no
    // closed loop yields one.
    {
        bool done = false;
        int first_set = 0;
        for (int k = 1; k <= d.adjust_count && first_set == 0; ++k)
            if (d.adjust_head(k) != 0) first_set = k;
        for (int i = 1; i <= L && !done && first_set != 0; ++i) {
            if (d.open_route(i) != 0) continue;
            int n = sec_count(d, i);
            for (int j = 1; j <= n; ++j) {
                if (d.loop_dir(i, j) != 0 || d.loop_valve_flag(i, j) != 1) continue;
                const float head = d.adjust_head(first_set);
                d.loop_adjust_change =
                    head < 0 ? d.grade_end(i, j) + head : head - d.grade_end(i, j);
                done = true;
                break;
            }
        }
        for (int i = 1; i <= L; ++i) {
            if (d.open_route(i) != 0) continue;
            int n = sec_count(d, i);
            for (int j = 1; j <= n; ++j)
                if (d.loop_valve_flag(i, j) == 1) d.adjust_change(i, j) = d.loop_adjust_change;
        }
    }

    // Device walk: grades and losses along every loop with the changes applied.
    for (int i = 1; i <= L; ++i) {
        const bool closed = d.open_route(i) == 0;
        int n = sec_count(d, i);
        for (int j = 1; j <= n; ++j) {
            const double h = d.loop_head_loss(i, j);
            int m, l;
            if (j == 1 && find_join(d, i, d.loop_from(i, 1), m, l)) {
                d.grade_start(i, 1) = d.grade_end(m, l);
                d.grade_end(i, 1) = static_cast<float>(d.grade_start(i, 1) - h);
                d.cum_loss_start(i, 1) = d.cum_loss_end(m, l);
                d.cum_loss_end(i, 1) = static_cast<float>(d.cum_loss_start(i, 1) + h);
                continue;
            }
            // The grade arriving at the start node. A later loop that starts at
            // no earlier loop's node starts at the source, as in the first walk.
            const float arriving = j > 1 ? d.grade_end(i, j - 1) : lwl;
            const float first_walk_end = d.grade_end(i, j);
            const bool flagged = d.loop_valve_flag(i, j) == 1;
            const bool fwd = d.loop_dir(i, j) == 0, rev = d.loop_dir(i, j) == 1;
            bool decided = false;
            for (int k = 1; k <= d.adjust_count && !decided; ++k) {
                const float head = d.adjust_head(k);
                const bool at_end = flagged && fwd && d.loop_to(i, j) == d.adjust_node(k);
                const bool at_start = flagged && rev && d.loop_from(i, j) == d.adjust_node(k);
                const float change = d.adjust_change(i, j);
                if (at_end && head > 0) {
                    d.grade_start(i, j) = arriving;
                    d.grade_end(i, j) = first_walk_end + change;
                } else if (at_start && head > 0) {
                    d.grade_start(i, j) = arriving;
                    d.grade_end(i, j) = d.grade_start(i, j) - change;
                } else if (at_end && head < 0) {
                    d.grade_start(i, j) = arriving;
                    d.grade_end(i, j) = first_walk_end - change;
                } else if (at_start && head < 0) {
                    d.grade_start(i, j) = arriving;
                    d.grade_end(i, j) = d.grade_start(i, j) + change;
                } else {
                    continue;
                }
                decided = true;
            }
            if (!decided && !(i == 1 && j == 1)) {
                d.grade_start(i, j) = arriving;
                d.grade_end(i, j) = static_cast<float>(d.grade_start(i, j) - h);
            }
            if (i == 1 && j == 1) d.grade_start(1, 1) = lwl;

            walk_losses(d, i, j, h, closed);
        }
    }

    // The changes as the corrected grades show them, to the millimetre.
    for (int i = 1; i <= L; ++i) {
        int n = sec_count(d, i);
        for (int j = 1; j <= n; ++j) {
            d.adjust_change(i, j) = 0;
            if (d.loop_valve_flag(i, j) == 1)
                d.adjust_change(i, j) = static_cast<float>(
                    mm(std::fabs(static_cast<float>(d.grade_start(i, j) - d.grade_end(i, j)))));
        }
    }

    // Second loss walk with these changes, on routes and closed loops alike.
    for (int i = 1; i <= L; ++i) {
        int n = sec_count(d, i);
        for (int j = 1; j <= n; ++j) {
            const double h = d.loop_head_loss(i, j);
            int m, l;
            if (j == 1 && find_join(d, i, d.loop_from(i, 1), m, l)) {
                d.cum_loss_start(i, 1) = d.cum_loss_end(m, l);
                d.cum_loss_end(i, 1) = static_cast<float>(d.cum_loss_start(i, 1) + h);
                continue;
            }
            walk_losses(d, i, j, h, true);
        }
    }
}

// The device table of the sizing pass, on the progress list: upstream grade,
// downstream grade (in the direction of the network records) and the change,
// negative for a reducing valve.
void print_adjust_table(Run& run) {
    Tables& d = run.tables;
    if (d.final_pass != 0 || d.adjust_count == 0) return;
    OutputChannel& out = run.out;
    const char* mask = "#####0.##0";
    out.put_blank_progress();
    out.put_progress(" 節点                        一次圧    二次圧    増減圧    ");
    out.put_progress("                               (m)       (m)       (m)     ");
    for (int i = 1; i <= d.loop_count; ++i) {
        int n = sec_count(d, i);
        for (int j = 1; j <= n; ++j) {
            const Device dev = device_of(d, i, j);
            const float gs = d.grade_start(i, j), ge = d.grade_end(i, j),
                        ch = d.adjust_change(i, j);
            std::string row;
            if (dev.forward_pump)
                row = "  " + pad_right(4, d.loop_to(i, j)) + "  ブ-スタ-ポンプ   " +
                      fmt_right(mask, gs) + fmt_right(mask, ge) + fmt_right(mask, ch);
            else if (dev.reversed_pump)
                row = "  " + pad_right(4, d.loop_from(i, j)) + "  ブ-スタ-ポンプ   " +
                      fmt_right(mask, ge) + fmt_right(mask, gs) + fmt_right(mask, ch);
            else if (dev.reversed_valve)
                row = "  " + pad_right(4, d.loop_from(i, j)) + "  減　圧　弁 　　  " +
                      fmt_right(mask, ge) + fmt_right(mask, gs) + fmt_right(mask, -ch);
            else if (dev.forward_valve)
                row = "  " + pad_right(4, d.loop_to(i, j)) + "  減　圧　弁　　　 " +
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
    d.adjust_label.dim(d.loop_count, ix(d.max_loop_secs));
    if (d.adjust_count == 0) return;
    for (int i = 1; i <= d.loop_count; ++i) {
        int n = sec_count(d, i);
        for (int j = 1; j <= n; ++j) {
            const float s = d.adjust_at_start(i, j), e = d.adjust_at_end(i, j);
            if (s < 0 || e < 0) d.adjust_change(i, j) = -d.adjust_change(i, j);
            if (d.loop_valve_flag(i, j) == 1 && (s > 0 || e > 0))
                d.adjust_label(i, j) = "  ブ-スタ-ポンプ = ";
            if (d.loop_valve_flag(i, j) == 1 && (s < 0 || e < 0))
                d.adjust_label(i, j) = "  減圧弁 = ";
        }
    }
}

}  // namespace pna
