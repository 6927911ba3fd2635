// The calculation case loop: every case from the highest number down to 1, in
// a sizing pass and a final pass when diameters are to be sized, each case
// running the demand, balancing, head, report and cost stages in order.
#pragma once

namespace pna {

struct Run;

void run_cases(Run& run);

}  // namespace pna
