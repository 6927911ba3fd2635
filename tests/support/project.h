// Test and benchmark support: a project (model/project_file.h) written out as a
// complete data file text or loaded straight into the program-wide tables the
// way the readers leave them.
#pragma once

#include <string>
#include <vector>

#include "model/project_file.h"

namespace pna {
struct Run;
}

namespace pna::test {

using pna::NetRecord;
using pna::NodeData;
using pna::Project;

// The project as a data file text (UTF-8, CR LF lines), written by the data
// file writer.
std::string data_file_text(const Project& p);

// Fills run.tables as the readers of the data file leave it (without echo or
// questions): control records, parameters, catalogue, records, loop tables,
// node data and miscellaneous supply.
void load_project(Run& run, const Project& p);

// A network record: the node, its successors with the diameter (mm) of each
// pipe, its pipe counts in and out; lengths (m, 100 when not given) and type
// numbers (0 when not given) per pipe.
NetRecord net_record(std::string node, std::vector<std::string> succ, std::vector<float> diam,
                     float ins, float outs, std::vector<float> length = {},
                     std::vector<float> type = {});

// The node data of a node with given flows (L/s per case).
NodeData flow_node(std::string name, std::vector<float> case_flow);

}  // namespace pna::test
