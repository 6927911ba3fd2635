/*
 * Finds the pressure devices on closed loops and looks up their settings. find_loop_devices walks
 * each closed loop's sections flagged as valves in the current case, takes the node each leads
 * into and keeps those whose adjustment setting is not 0. loop_device_of then searches the list
 * stored in the case state.
 */
#include "model/loop_devices.h"

namespace pna {

float adjustment_setting(const Tables& d, const std::string& node) {
    float setting = 0;
    // There is no break, so a later entry with the same name replaces the value of an earlier one.
    for (int k = 1; k <= d.control.adjust_count; ++k)
        if (d.devices.adjust_node(k) == node) setting = d.devices.adjust_head(k);
    return setting;
}

std::vector<LoopDevice> find_loop_devices(const Tables& d) {
    std::vector<LoopDevice> found;
    if (d.control.adjust_count == 0) return found;
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        // A nonzero open_route marks an open loop, which is skipped.
        if (d.loops.open_route(i) != 0) continue;
        const int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            if (d.case_state.loop_valve_flag(i, j) != 1) continue;
            const int section = d.loops.section_no(i, j);
            bool seen = false;
            for (const LoopDevice& v : found) seen = seen || v.section == section;
            // Section 0 means no section, and a section already found keeps its first entry.
            if (seen || section == 0) continue;
            LoopDevice v;
            v.loop = i;
            v.pos = j;
            v.section = section;
            // Direction 0 means the loop runs with the record, so its downstream end is loop_to.
            v.node = d.loops.loop_dir(i, j) == 0 ? d.loops.loop_to(i, j) : d.loops.loop_from(i, j);
            v.setting = adjustment_setting(d, v.node);
            if (v.setting != 0) found.push_back(v);
        }
    }
    return found;
}

const LoopDevice* loop_device_of(const Tables& d, int section) {
    for (const LoopDevice& v : d.case_state.loop_devices)
        if (v.section == section && section != 0) return &v;
    return nullptr;
}

}  // namespace pna
