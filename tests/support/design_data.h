// The small network the design tests search: small enough that every design
// can be calculated.
#pragma once

#include <string>

namespace pna::test {

// A loop of three nodes fed by one pipe from a source at 50 m, ground at 0,
// every pipe of one type (C 130) in four sizes; 4^4 = 256 designs. Node flows
// in L/s; nothing is sized by the data file itself (diameters given). `ab` is
// the diameter field of pipe A-B.
std::string triangle_design_data(const std::string& ab = "150");

}  // namespace pna::test
