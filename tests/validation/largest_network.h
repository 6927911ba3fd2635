// A water-supply project at the limits of the data file: 400 nodes, about 500
// pipes, a loop list of close to 1000 fields, 20 cases, sizing on, every
// report and the input echo. Shared by the tests and the benchmarks.
#pragma once

#include "support/grid_network.h"

namespace pna::test {

// A 40 x 10 grid whose upper 12 rows are meshed (99 closed loops, 498 pipes
// in all), the rows below hanging from them as chains, each chain an open
// route; demands from populations, a fire hydrant in every fire case, a
// reducing valve at the foot of one chain. `to_size` marks that many chain
// pipes to be sized.
Project largest_project(int to_size = 8);

// Number of fields of the project's loop list, the final "E" included.
int loop_list_fields(const Project& p);

}  // namespace pna::test
