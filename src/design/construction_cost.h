// The approximate construction cost: lengths by diameter and pipe type,
// priced from the unit-price table.
#pragma once

namespace pna {

struct Run;

void compute_construction_cost(Run& run);
void print_construction_cost(Run& run);
// The construction cost as values (Run::results).
void record_construction_cost(Run& run);

}  // namespace pna
