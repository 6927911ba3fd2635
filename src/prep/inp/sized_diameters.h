// The diameters a calculation of a data file gives the pipes of its network
// records: after sizing, the diameters the sizing chose.
#pragma once

#include <filesystem>
#include <map>
#include <utility>

namespace pna::prep {

// Diameter in mm of each pipe the calculation ran, keyed by its network record
// (from 1) and successor slot (1 to 3).
using PipeDiameters = std::map<std::pair<int, int>, float>;

// Runs the whole calculation of the data file silently (every question
// answered "はい", the report written to a temporary folder that is removed
// after, the printer not used) and returns the diameters of its final pass.
// Throws std::runtime_error with the run's diagnostic when it does not end
// normally.
PipeDiameters calculated_diameters(const std::filesystem::path& data_path);

}  // namespace pna::prep
