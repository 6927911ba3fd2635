// Where the program finds its xlsx module: the file and the names of its
// entries (see xlsx/xlsx_module.h for what each does).
#pragma once

namespace pna {

inline constexpr const char* kXlsxModuleFile = "libpna_xlsx.so";
inline constexpr const char* kWriteBookSymbol = "pna_xlsx_write_book";
inline constexpr const char* kReadBookSymbol = "pna_xlsx_read_book";

}  // namespace pna
