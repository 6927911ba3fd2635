// The flow solution: loop incidence, the case loop and its flow stages.
#pragma once

namespace pna {

struct Run;

void vemra_sub13(Run& run);  // loop incidence
void vemra_sub14(Run& run);  // calculation case loop

// Hardy-Cross balancing of every loop with the current loop flows, diameters
// and coefficients: leaves the balanced loop_flow, the head losses of the last
// pass in loop_head_loss, and counts the passes in correction_count.
void vemra_sub6760(Run& run);

// Diameter sizing of the sizing pass: provisional diameters, the provisional
// balancing, sizing from the provisional gradient and the largest diameter over
// the cases. Called by the case loop when final_pass is 0.
void size_diameters(Run& run);
// The two halves of size_diameters around its provisional balancing.
void set_provisional_diameters(Run& run);  // checks the case's sizing data
void size_from_gradients(Run& run);        // sizing, limits, largest over the cases

}  // namespace pna
