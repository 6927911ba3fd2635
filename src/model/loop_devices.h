// The booster pumps and reducing valves that stand on closed loops: found
// from the loop list, the section flags and the adjustment nodes, for the
// balancing that solves them and the walks that apply them.
#pragma once

#include <string>
#include <vector>

#include "model/tables.h"

namespace pna {

// The setting of an adjustment node: that of the last entry of the
// adjustment list with this name (a later entry overrides an earlier one);
// 0 when the node is not listed.
float adjustment_setting(const Tables& d, const std::string& node);

// Every pipe that a closed loop holds and that leads, in the direction of its
// network record, into an adjustment node with a setting other than 0: one
// entry per pipe, at its first closed-loop entry in loop and position order,
// with its state still open. Reads the section flags of the case.
std::vector<LoopDevice> find_loop_devices(const Tables& d);

// The device of the given section number among the case's closed-loop
// devices, nullptr when the section carries none.
const LoopDevice* loop_device_of(const Tables& d, int section);

}  // namespace pna
