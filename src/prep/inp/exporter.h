// The INP network of a data file.
#pragma once

#include <string>
#include <vector>

#include "prep/check/quiet_read.h"
#include "prep/inp/sized_diameters.h"

namespace pna::prep {

// The INP text of case 1 of a read data file, with what could not be exported.
struct Exported {
    std::string inp_text;
    std::vector<std::string> not_exported;
};
// With `calculated`, every pipe the calculation ran takes the diameter it had
// there (after sizing, the sized one) instead of its record diameter.
Exported export_inp(const QuietRead& r, const PipeDiameters* calculated = nullptr);

}  // namespace pna::prep
