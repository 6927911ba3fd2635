// The loop incidence: which pipe slots of the network records every loop
// section runs through, and the network index (model/network_index.h) built
// from it.
#pragma once

namespace pna {

struct Run;
struct Tables;

void build_loop_incidence(Run& run);

// The number of slots a node count stands for (m from 1 to the count). A count
// beyond the three slots of a node ends the run with the node named.
int slot_count(const Tables& d, float count, int node, const char* what);

}  // namespace pna
