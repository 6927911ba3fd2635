// Networks in the INP text format of the field's open network solver.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace pna::prep {

// An INP network as this program uses it.
struct InpJunction {
    std::string id;
    double elevation = 0;  // m
    double demand = 0;     // L/s
    int line = 0;
};
struct InpPipe {
    std::string id, from, to;
    double length = 0;     // m
    double diameter = 0;   // mm
    double roughness = 0;  // Hazen-Williams C
    double minor_loss = 0;
    std::string status;  // OPEN, CLOSED, CV or empty
    int line = 0;
};
struct InpNetwork {
    std::string title;
    std::vector<InpJunction> junctions;
    std::vector<std::pair<std::string, double>> reservoirs;  // id, head (m)
    std::vector<InpPipe> pipes;
    std::vector<std::string> tanks, pumps, valves;  // ids only (not representable)
    std::vector<std::tuple<std::string, double, double>> coordinates;
    std::vector<std::string> notes;  // what was read but not used
};

// Reads an INP text; converts US units to metres, millimetres and L/s. Throws
// std::runtime_error naming the line for what cannot be read.
InpNetwork parse_inp(const std::string& text);
std::string write_inp(const InpNetwork& net, const std::vector<std::string>& header_comments,
                      const std::vector<std::string>& valve_lines);

}  // namespace pna::prep
