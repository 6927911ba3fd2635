// Test support: a small water-supply data file (four nodes, one loop
// 1-2-4-3-1, given node flows) and edited copies of it, for the tests that show
// what one broken line does.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace pna::test {

// The file, a line an element; line numbers in tests refer to this text.
extern const std::vector<std::string> kFourNodeFile;

// The file with some lines replaced (a replacement may hold several lines,
// "<cut>" drops the line; lines are counted from 1; key 0 appends lines at the
// end), CR LF line ends.
std::string edited_four_node_file(const std::map<int, std::string>& repl);

}  // namespace pna::test
