// Heads, devices and the hydraulic report are not built yet; each stage does
// nothing. Remove this file when they exist.
#include "design/design.h"
#include "reports/reports.h"

namespace pna {

void assign_node_attributes(Run&) {}
void walk_head_losses(Run&) {}
void walk_static_levels(Run&) {}
void compute_velocities(Run&) {}
void set_adjust_settings(Run&) {}
void walk_adjusted_grades(Run&) {}
void print_adjust_table(Run&) {}
void label_adjust_devices(Run&) {}
void write_hydraulic_tables(Run&) {}
void write_route_listing(Run&) {}

}  // namespace pna
