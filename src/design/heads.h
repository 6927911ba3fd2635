// Grades and heads of one case without devices: node attributes, the
// cumulative losses and grades, static levels and velocities.
#pragma once

namespace pna {

struct Run;

void assign_node_attributes(Run& run);  // creates the head arrays, ground heights
void walk_head_losses(Run& run);        // cumulative losses and grades without devices
void walk_static_levels(Run& run);      // static water levels
void compute_velocities(Run& run);      // velocity and gradient of every loop section

}  // namespace pna
