// The INP network of a data file.
#pragma once

#include <string>
#include <vector>

#include "prep/quiet_read.h"

namespace pna::prep {

// The INP text of case 1 of a read data file, with what could not be exported.
struct Exported {
    std::string inp_text;
    std::vector<std::string> not_exported;
};
Exported export_inp(const QuietRead& r);

}  // namespace pna::prep
