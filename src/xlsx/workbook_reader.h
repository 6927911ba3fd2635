// Reading the cells of an xlsx workbook: the package checked and unpacked with
// libzip, its parts parsed with libxml2's streaming reader. Every cell is kept
// as what it is (number, text, true/false, date, error value, formula without
// a result, or a number that does not read as one), in its sheet row and
// column, so that the data book reader can name what it found and where.
#pragma once

#include <cstdint>
#include <string>

#include "prep/workbook/workbook.h"

namespace pna::prep {

// The sheets of the workbook in `bytes`, in the book's order; `what` names the
// workbook in messages. Throws std::runtime_error when the bytes are not a
// workbook, when a part would unpack past max_unpacked_bytes (alone or with
// the others), when a part's bytes do not match its checksum, or when a sheet
// is malformed or larger than a data book can be.
Book read_workbook(const std::string& bytes, const std::string& what,
                   std::uint64_t max_unpacked_bytes);

}  // namespace pna::prep
