// The tables of the diameter study: for every section its two nodes, its
// diameter and the effective head at its downstream node.
#pragma once

namespace pna {

struct Run;

void build_study_tables(Run& run);

}  // namespace pna
