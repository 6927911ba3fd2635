// Diameter sizing of the sizing pass: provisional diameters, the provisional
// balancing, sizing from the provisional gradient and the largest diameter
// over the cases. Called by the case loop when final_pass is 0.
#pragma once

namespace pna {

struct Run;

void size_diameters(Run& run);
// The two halves of size_diameters around its provisional balancing.
void set_provisional_diameters(Run& run);  // checks the case's sizing data
void size_from_gradients(Run& run);        // sizing, limits, largest over the cases

}  // namespace pna
