// Heads, pressure devices, diameter sizing study and construction cost: the
// stages of one case after the balancing.
#pragma once

namespace pna {

struct Run;

// grades and heads
void assign_node_attributes(Run& run);  // creates the head arrays, ground heights
void walk_head_losses(Run& run);        // cumulative losses and grades without devices
void walk_static_levels(Run& run);      // static water levels
void compute_velocities(Run& run);      // velocity and gradient of every loop section

// booster pumps and reducing valves
void set_adjust_settings(Run& run);
void walk_adjusted_grades(Run& run);
void print_adjust_table(Run& run);
void label_adjust_devices(Run& run);

// diameter study
void build_study_tables(Run& run);
void print_diameter_study(Run& run);

// approximate construction cost
void compute_construction_cost(Run& run);
void print_construction_cost(Run& run);

}  // namespace pna
