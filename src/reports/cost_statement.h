// The statement of the approximate construction cost (概算工事費).
#pragma once

namespace pna {

struct Run;

// The statement of the pass: to the progress list in the sizing pass, to the
// report in the final pass.
void write_cost_statement(Run& run);
// The total and the detail rows as values (Run::results).
void record_construction_cost(Run& run);

}  // namespace pna
