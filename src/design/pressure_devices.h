// Booster pumps and reducing valves: their settings, the adjusted grades and
// the device labels of the route listing.
#pragma once

namespace pna {

struct Run;

void set_adjust_settings(Run& run);
void walk_adjusted_grades(Run& run);
void label_adjust_devices(Run& run);

}  // namespace pna
