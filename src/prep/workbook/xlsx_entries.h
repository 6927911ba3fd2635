// The xlsx module's entries as this folder calls them (the module itself is
// xlsx/xlsx_module.cpp, which checks its functions against these types).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "io/module_loader.h"

namespace pna::prep {

struct Book;

inline constexpr Module kXlsxModule{"libpna_xlsx.so", "ワークブックの読み書き"};

// Writes the book to `tmp`; throws std::runtime_error naming `path`, the file
// it is meant for.
using WriteBook = void (*)(const Book* book, const std::filesystem::path* tmp,
                           const std::filesystem::path* path);
// Reads every sheet's cell values from the workbook's bytes (`path` names it
// in messages); throws when they are not a readable workbook, when a member
// would unpack past max_unpacked_bytes (alone or with the others) or when a
// member's bytes do not match its checksum.
using ReadBook = void (*)(const std::string* bytes, const std::filesystem::path* path,
                          std::uint64_t max_unpacked_bytes, Book* out);

inline constexpr ModuleEntry<WriteBook> kWriteBook{kXlsxModule, "pna_xlsx_write_book"};
inline constexpr ModuleEntry<ReadBook> kReadBook{kXlsxModule, "pna_xlsx_read_book"};

}  // namespace pna::prep
