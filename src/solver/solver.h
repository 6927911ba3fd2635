// The flow solution: loop incidence, the case loop and its flow stages.
#pragma once

namespace pna {

struct Run;

void vemra_sub13(Run& run);  // loop incidence
void vemra_sub14(Run& run);  // calculation case loop

// Diameter sizing of the sizing pass: provisional diameters, the provisional
// balancing, sizing from the provisional gradient and the largest diameter over
// the cases. Called by the case loop when final_pass is 0.
void size_diameters(Run& run);

}  // namespace pna
