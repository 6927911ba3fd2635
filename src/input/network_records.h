// The network records: every node with its pipes to its successors.
#pragma once

namespace pna {

struct Run;

void read_network_records(Run& run);

}  // namespace pna
