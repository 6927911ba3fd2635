// The loop list: loops and open routes as sequences of node names, cut into
// loop sections, each checked against the pipes of the network records.
#pragma once

namespace pna {

struct Run;

void read_loop_list(Run& run);

}  // namespace pna
