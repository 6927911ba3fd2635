// Node data: the loop composition echo, ground heights and demands of every
// node, node flows, miscellaneous supplies and the pressure-adjustment nodes.
#pragma once

namespace pna {

struct Run;

void read_node_data(Run& run);  // loop composition echo, node data, node flows
void read_misc_supply_and_adjust_nodes(
    Run& run);  // miscellaneous supply, pressure-adjustment nodes, summary

}  // namespace pna
