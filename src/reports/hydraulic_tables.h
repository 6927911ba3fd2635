// 水理計算書: the node and pipe tables.
#pragma once

namespace pna {

struct Run;

void write_hydraulic_tables(Run& run);
// The node and pipe tables of the case as values (Run::results).
void record_hydraulic_tables(Run& run);

}  // namespace pna
