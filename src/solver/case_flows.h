// The flows of one case: a fresh case state, valve flags, demands, flow
// set-up, sizing (sizing pass) and pipe types, and the final balancing.
#pragma once

namespace pna {

struct Run;
struct Tables;

// Marks the loop sections that lead into a pressure-adjustment node.
void set_valve_flags(Tables& d);
void solve_case_flows(Run& run);

}  // namespace pna
