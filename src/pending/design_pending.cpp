// Stages not built yet; each does nothing. Remove an entry when its stage exists.
#include "design/design.h"

namespace pna {

void assign_node_attributes(Run&) {}
void walk_head_losses(Run&) {}
void walk_static_levels(Run&) {}
void compute_velocities(Run&) {}
void set_adjust_settings(Run&) {}
void walk_adjusted_grades(Run&) {}
void print_adjust_table(Run&) {}
void label_adjust_devices(Run&) {}
void build_study_tables(Run&) {}
void print_diameter_study(Run&) {}
void compute_construction_cost(Run&) {}
void print_construction_cost(Run&) {}

}  // namespace pna
