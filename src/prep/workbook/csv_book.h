// A book as CSV files, one per sheet (<sheet>.csv, UTF-8 with a byte order
// mark, CR LF), for spreadsheet programs without xlsx.
#pragma once

#include <filesystem>
#include <string>

#include "prep/workbook/workbook.h"

namespace pna::prep {

// One sheet as CSV text: texts quoted, numbers bare, so a text that looks
// like a number (a node named 01) reads back as text.
std::string sheet_to_csv(const Sheet& sheet);
// Parses CSV text (RFC 4180, a byte order mark and LF or CR LF line ends
// allowed): a quoted field is a text, a bare field a number when it reads as
// one, otherwise a text.
Sheet sheet_from_csv(const std::string& name, const std::string& text);

// The files of every sheet of the book in `dir` (created when missing);
// refuses to replace a file unless `force`.
void write_csv_dir(const Book& book, const std::filesystem::path& dir, bool force);
// The sheets whose files are in `dir`; throws std::runtime_error when none is.
Book read_csv_dir(const std::filesystem::path& dir);

}  // namespace pna::prep
