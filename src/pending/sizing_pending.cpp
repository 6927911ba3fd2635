// Sizing, the diameter study and the construction cost are not built yet; each
// stage does nothing. Remove this file when they exist.
#include "design/design.h"
#include "solver/solver.h"

namespace pna {

void size_diameters(Run&) {}
void build_study_tables(Run&) {}
void print_diameter_study(Run&) {}
void compute_construction_cost(Run&) {}
void print_construction_cost(Run&) {}

}  // namespace pna
