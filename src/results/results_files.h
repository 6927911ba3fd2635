// The results tables as files: one workbook (xlsx) with a sheet per table, or
// one UTF-8 CSV file with a byte-order mark per table (which Japanese Excel
// opens directly; the notes above a sheet's table stay in the workbook). An existing file of the
// same name is replaced, as the report is; the new file is written beside it first and then
// renamed, so a failed write never leaves half a file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "results/results_sheets.h"

namespace pna {

// Throws std::runtime_error naming the file when it cannot be written.
void write_results_xlsx(const ResultsBook& book, const std::filesystem::path& file);

// Creates the folder when missing; writes <folder>/<sheet name>.csv.
void write_results_csv(const std::vector<ResultSheet>& sheets, const std::filesystem::path& folder);

// A cell as the CSV holds it: a number with its column's decimals, a text
// quoted when it needs it, nothing for an empty cell.
std::string csv_cell(const ResultColumn& column, const ResultCell& cell);

}  // namespace pna
