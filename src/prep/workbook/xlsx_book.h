// A book as an xlsx workbook: written with libxlsxwriter, read by the xlsx
// module's own reader (xlsx/workbook_reader) into cells of every kind.
#pragma once

#include <filesystem>

#include "prep/workbook/workbook.h"

namespace pna::prep {

// Writes the book; the file appears complete under its name or not at all.
void write_xlsx(const Book& book, const std::filesystem::path& path);

// Reads every sheet's cell values (the cached results of formulas included);
// throws std::runtime_error when the file is not a readable workbook.
Book read_xlsx(const std::filesystem::path& path);

// True when the path names an xlsx workbook (by its extension).
bool is_xlsx_path(const std::filesystem::path& path);

}  // namespace pna::prep
