// Hardy-Cross balancing of the loops of one case.
#pragma once

namespace pna {

struct Run;

// Signed loop flows and default C from the section flows.
void set_up_loop_flows(Run& run);

// Hardy-Cross balancing of every loop with the current loop flows, diameters
// and coefficients: leaves the balanced loop_flow, the head losses of the last
// pass in loop_head_loss, and counts the passes in correction_count. A case
// the corrections cannot close within their bound is finished by Newton's
// method on the same loop equations (its steps counted as passes); the final
// pass then leaves a note for the report in case_note.
void balance_loops(Run& run);

// The most correction passes one balancing may run. Hardy-Cross on a sound
// network of the largest size the data model allows settles in a few thousand
// passes; reaching this many means the loop does not converge.
constexpr int kMaxBalancingPasses = 50000;

// When the corrections cannot close the loops within their bound, the case is
// finished by Newton's method on the same loop equations; this many steps at
// most (a network that has a solution needs a few dozen at the very most).
constexpr int kMaxNewtonSteps = 100;

}  // namespace pna
