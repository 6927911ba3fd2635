// Booster pumps and reducing valves: their settings, the adjusted grades, the
// adjustment table and the device labels of the route listing.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pna {

struct Run;
struct Tables;

// A warning (the node's place in the adjustment list, the text) for every
// device that stands on a closed loop (a section of a closed loop leads into
// it in the direction of its network record): its change is applied to the
// grades after the balancing, so the balanced flows of the loop do not include
// it. Reads the loop list and the network records only.
std::vector<std::pair<int, std::string>> closed_loop_device_warnings(const Tables& d);

void set_adjust_settings(Run& run);
void walk_adjusted_grades(Run& run);
void print_adjust_table(Run& run);
void label_adjust_devices(Run& run);

}  // namespace pna
