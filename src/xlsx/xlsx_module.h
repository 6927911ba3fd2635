// Reading and writing the data file's xlsx workbooks, built as a module of its
// own (with the xlsx libraries it needs) that the program opens only when a
// workbook is read or written. The program reaches it through prep/xlsx_book;
// the names of its entries are in io/xlsx_module.h. The results workbook has
// a module of its own (xlsx/results_workbook.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pna {
namespace prep {
struct Book;
}  // namespace prep
}  // namespace pna

extern "C" {
// Writes the book to `tmp`; throws std::runtime_error naming `path`, the file
// it is meant for.
__attribute__((visibility("default"))) void pna_xlsx_write_book(const pna::prep::Book* book,
                                                                const std::filesystem::path* tmp,
                                                                const std::filesystem::path* path);
// Reads every sheet's cell values from the workbook's bytes (`path` names it
// in messages); throws when they are not a readable workbook, when a member
// would unpack past max_unpacked_bytes (alone or with the others) or when a
// member's bytes do not match its checksum.
__attribute__((visibility("default"))) void pna_xlsx_read_book(const std::string* bytes,
                                                               const std::filesystem::path* path,
                                                               std::uint64_t max_unpacked_bytes,
                                                               pna::prep::Book* out);
}
