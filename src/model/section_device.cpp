/*
 * Reads a section's device from the current case state: the loop direction picks the end or start
 * adjustment, and its sign picks pump or valve.
 */
#include "model/section_device.h"

namespace pna {

SectionDevice section_device(const Tables& d, int loop, int pos) {
    SectionDevice v;
    if (d.case_state.loop_valve_flag(loop, pos) != 1) return v;
    // A direction other than 0 or 1, or a setting of 0, leaves every field false.
    if (d.loops.loop_dir(loop, pos) == 0) {
        v.forward_pump = d.case_state.adjust_at_end(loop, pos) > 0;
        v.forward_valve = d.case_state.adjust_at_end(loop, pos) < 0;
    } else if (d.loops.loop_dir(loop, pos) == 1) {
        v.reversed_pump = d.case_state.adjust_at_start(loop, pos) > 0;
        v.reversed_valve = d.case_state.adjust_at_start(loop, pos) < 0;
    }
    return v;
}

}  // namespace pna
