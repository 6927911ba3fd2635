// Where the program finds the module that writes the results workbook: the
// file and the name of its entry (see xlsx/results_workbook.h).
#pragma once

namespace pna {

inline constexpr const char* kResultsWorkbookModuleFile = "libpna_results_xlsx.so";
inline constexpr const char* kWriteResultsWorkbookSymbol = "pna_results_xlsx_write";

}  // namespace pna
