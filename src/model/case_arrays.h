// The tables that live for one calculation case.
#pragma once

namespace pna {

struct Tables;

// Creates the per-case arrays, zeroed, at the start of a case.
void create_case_arrays(Tables& d);
// End of a case: nothing of its flows, demands, heads or devices survives.
void discard_case_arrays(Tables& d);

}  // namespace pna
