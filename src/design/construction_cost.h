// The approximate construction cost: lengths by diameter and pipe type,
// priced from the unit-price table.
#pragma once

namespace pna {

struct Run;

void compute_construction_cost(Run& run);

}  // namespace pna
