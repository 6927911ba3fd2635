// The flow accumulation: node demands carried from the ends of the network
// towards the source, slot by slot.
#pragma once

namespace pna {

struct Run;

void zero_slot_flows(Run& run);       // zero the section flows of every node
void accumulate_from_zero(Run& run);  // total demand to 0, then the accumulation
void accumulate_flows(Run& run);      // the flow accumulation towards the source
void apply_zero_floor(Run& run);      // a node demand of exactly 0 becomes 1e-12

}  // namespace pna
