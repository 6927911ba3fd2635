// The module that writes the results workbook, as this folder calls it (the
// module itself is xlsx/results_workbook.cpp, which checks its entry against
// this type).
#pragma once

#include <filesystem>

#include "io/module_loader.h"
#include "results/results_sheets.h"

namespace pna {

inline constexpr Module kResultsWorkbookModule{"libpna_results_xlsx.so", "ワークブックの書き出し"};

// Writes the book to `tmp`; messages name `file`.
using WriteResultsWorkbook = void (*)(const ResultsBook* book, const std::filesystem::path* tmp,
                                      const std::filesystem::path* file);
inline constexpr ModuleEntry<WriteResultsWorkbook> kWriteResultsWorkbook{kResultsWorkbookModule,
                                                                         "pna_results_xlsx_write"};

}  // namespace pna
