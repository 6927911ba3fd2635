// A data file from an INP network.
#pragma once

#include <string>
#include <vector>

#include "prep/inp.h"

namespace pna::prep {

// The data file (UTF-8 text) of an INP network, with the warnings of the
// conversion. Throws std::runtime_error with the reason when the network cannot
// be held by a data file.
struct Imported {
    std::string data_text;
    std::vector<std::string> warnings;
};
Imported import_inp(const InpNetwork& net, bool agricultural);

}  // namespace pna::prep
