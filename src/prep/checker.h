// The data-file checker: every problem that can be found without calculating.
#pragma once

#include <string>
#include <vector>

#include "prep/quiet_read.h"

namespace pna::prep {

// A problem found by the checker: the data file line (0 = the file as a whole)
// and a plain explanation. A warning tells what the calculation will do with
// data that is sound; it does not make the file fail the check.
struct Problem {
    int line;
    std::string text;
    bool warning = false;
};

// Every problem of the data file that can be found without calculating, in
// line order.
std::vector<Problem> check_data(const QuietRead& r);
std::vector<Problem> check_data_text(const std::string& utf8_text);

}  // namespace pna::prep
