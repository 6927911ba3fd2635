// 水理計算書: the node and pipe tables.
#pragma once

namespace pna {

struct Run;

void write_hydraulic_tables(Run& run);

}  // namespace pna
