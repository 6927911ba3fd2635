// Reading and writing the data file's xlsx workbooks, built as a module of its
// own (with the xlsx libraries it needs) that the program opens only when a
// workbook is read or written. The program reaches it through prep/xlsx_book;
// what each entry does is in prep/workbook/xlsx_entries.h, the one
// declaration of their types. The results workbook has a module of its own
// (xlsx/results_workbook.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>

#include "prep/workbook/xlsx_entries.h"

extern "C" {
__attribute__((visibility("default"))) void pna_xlsx_write_book(const pna::prep::Book* book,
                                                                const std::filesystem::path* tmp,
                                                                const std::filesystem::path* path);
__attribute__((visibility("default"))) void pna_xlsx_read_book(const std::string* bytes,
                                                               const std::filesystem::path* path,
                                                               std::uint64_t max_unpacked_bytes,
                                                               pna::prep::Book* out);
}

static_assert(std::is_same_v<decltype(&pna_xlsx_write_book), pna::prep::WriteBook>);
static_assert(std::is_same_v<decltype(&pna_xlsx_read_book), pna::prep::ReadBook>);
