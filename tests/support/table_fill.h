// Test support: a small network written straight into the run's tables, for
// the unit tests of the stages after the readers (walks and devices, sizing,
// the diameter study, the cost, the report tables).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/tables.h"

namespace pna::test {

// The nominal sizes, a row each: the diameter (mm), then the unit price of
// each pipe type 0..pipe_type_count (as the data file's price table writes
// them; prices not given stay 0).
void fill_size_table(Tables& d, const std::vector<std::vector<float>>& rows);

// The diameter band (min, max in mm) of each nominal size, for sizing.
void fill_size_bands(Tables& d, const std::vector<std::pair<float, float>>& bands);

// Dimensions the loop list tables for `loops` entries of up to `width`
// positions (zeroed).
void dim_loop_tables(Tables& d, int loops, int width);

// One entry of the loop list given by its route: node names separated by
// blanks (a closed loop names its first node again at the end).
struct LoopRoute {
    std::string nodes;
    int open_route;
};

// Fills the loop list from routes, numbering the sections 1, 2, ... in list
// order, and starts a case; the node list is the distinct names in order of
// appearance.
void fill_loop_routes(Tables& d, const std::vector<LoopRoute>& loops);

// One loop section given in full: loop, position, section number (0 = no
// pipe), its nodes in the loop's order, record diameter (also the working
// diameter) in mm, length in m and pipe type name.
struct LoopSection {
    int loop;
    int pos;
    int sec;
    std::string from;
    std::string to;
    float diam_mm;
    float length = 100;
    std::string type = {};
};

// Fills the loop list from sections, starts a case and builds the network
// index; section_count becomes the largest section number.
void fill_loop_sections(Tables& d, const std::vector<LoopSection>& secs);

// A network record: its node and one successor per slot, with the section
// number of each slot (0 = no pipe).
struct RecordSlots {
    std::string node;
    std::vector<std::pair<std::string, int>> succ;
};

// Fills the network records and the section number of every record slot, and
// builds the network index again.
void fill_records(Tables& d, const std::vector<RecordSlots>& recs);

// Adjustment nodes (name, setting in m), and the flags the case loop sets on
// the sections whose downstream node in data direction is one of them.
void fill_adjust_nodes(Tables& d, const std::vector<std::pair<std::string, float>>& nodes);

}  // namespace pna::test
