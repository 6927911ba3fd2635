// The designed data file: the bytes of the input, every field included,
// except the diameter fields of the network records, which hold the design's
// diameters (right-aligned in the width the field had where they fit).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace pna::optimise {

// Diameter in mm per network record (from 1) and successor slot (1 to 3).
using RecordDiameters = std::map<std::pair<int, int>, float>;

// The input's bytes with the diameters replaced. Throws std::runtime_error when
// the file cannot be read to its end, or when the result does not read back
// as the input with exactly those diameters.
std::string designed_bytes(const std::filesystem::path& input, const RecordDiameters& diameters);

// Writes designed_bytes to `output` (through a temporary file renamed over
// it); an existing output is replaced only when `replace`.
void write_designed_file(const std::filesystem::path& input, const std::filesystem::path& output,
                         const RecordDiameters& diameters, bool replace);

}  // namespace pna::optimise
