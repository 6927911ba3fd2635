// The calculation is not built yet: loop incidence and the case loop do nothing.
// Remove this file when they exist.
#include "solver/solver.h"

namespace pna {

void vemra_sub13(Run&) {}
void vemra_sub14(Run&) {}

}  // namespace pna
