// Reading and writing xlsx workbooks, built as a module of its own (with the
// xlsx libraries it needs) that the program opens only when a workbook is read
// or written. The program reaches it through prep/xlsx_book and
// results/results_files; the names of its entries are in io/xlsx_module.h.
#pragma once

#include <filesystem>
#include <vector>

namespace pna {
struct ResultSheet;
namespace prep {
struct Book;
}  // namespace prep
}  // namespace pna

extern "C" {
// Writes the book to the file; throws std::runtime_error naming the file.
__attribute__((visibility("default"))) void pna_xlsx_write_book(const pna::prep::Book* book,
                                                                const std::filesystem::path* path);
// Reads every sheet's cell values; throws when the file is not a readable workbook.
__attribute__((visibility("default"))) void pna_xlsx_read_book(const std::filesystem::path* path,
                                                               pna::prep::Book* out);
// Writes the results tables to `tmp`; messages name `file`.
__attribute__((visibility("default"))) void pna_xlsx_write_results(
    const std::vector<pna::ResultSheet>* sheets, const std::filesystem::path* tmp,
    const std::filesystem::path* file);
}
