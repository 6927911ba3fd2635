// Test and benchmark support: generated projects of every size, from a small
// two-loop network to the largest network the data file can describe.
#pragma once

#include "support/project.h"

namespace pna::test {

struct GridOptions {
    int mesh_rows = 0;  // node rows joined into loops (0 = all); rows below hang as chains
    bool computed_demands = false;  // flow_mode 0 with populations instead of given flows
    float closure_tol = 0.001f;
    int progress_detail = 0;
    // Pipe lengths spread over 60-250 m in 10 m steps (false: 80-120 m), so
    // that the loops' resistances differ as in a town's network and the
    // balancing takes a realistic number of passes.
    bool spread_lengths = false;
};

// An R x C grid: node (r, c) is named by its number r * C + c + 1, node 1 is
// the source at a corner; every pipe runs away from the source (right or down)
// so the records, in row order, run from the source outwards and every node's
// pipe counts have an accumulation rule. Every cell of the meshed rows is a
// closed loop, all cells in the same sense, each starting at its corner nearest
// the source, so shared pipes run in opposite directions in their two cells.
Project grid_project(int rows, int cols, const GridOptions& options = {});

// The project with `cases` cases of given node flows, each case its own mix of
// the first case's flows (the source keeps none).
Project with_cases(Project p, int cases);

// The benchmarks' grid: 13 x 14 nodes (182 nodes, 156 loops, 337 pipes), pipe
// lengths spread over 60-250 m, `cases` cases of given flows, the hydraulic
// tables and the route listing printed (print selection 3).
Project bench_grid_project(int cases);

// Two loops sharing the pipe C-D, source A, given flows (L/s):
//
//   A --200-- B          loop 1: A C D B A  (A-C, C-D along the records, D-B, B-A against)
//   |200      |150       loop 2: C E F D C  (C-E, E-F along, F-D, D-C against)
//   C --150-- D
//   |150      |150       flows: B, C, D, E 10 L/s, F 20 L/s; all pipes 100 m
//   E --150-- F
Project two_loop_project();

// Four pipes of 100 mm arriving at the node X: from A, B and C, the three
// successors of S, and from D; X's record counts `x_in_count` pipes in, every
// node takes `flow` L/s, and there are no loops.
Project four_arrivals_project(float x_in_count, float flow);

// A water-supply project at the limits of the data file: a 40 x 10 grid whose
// upper 12 rows are meshed (99 closed loops, 498 pipes in all, a loop list of
// close to 1000 fields), the rows below hanging from them as chains, each chain
// an open route; 20 cases, demands from populations, a fire hydrant in every
// fire case, a reducing valve at the foot of one chain, sizing on, every report
// and the input echo. `to_size` marks that many chain pipes to be sized.
Project largest_project(int to_size = 8);

// Number of fields of the project's loop list, the final "E" included.
int loop_list_fields(const Project& p);

}  // namespace pna::test
