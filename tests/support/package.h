// Zip packages made by hand for the workbook reader's tests: the members as
// given, compressed, with their checksums.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pna::test {

using Member = std::pair<std::string, std::string>;  // name, bytes

void write_package(const std::filesystem::path& path, const std::vector<Member>& members);

// A workbook of one sheet "S" with the given sheetData rows (the XML inside
// <sheetData>), shared strings (the XML inside <sst>) and cell formats (the
// XML inside <styleSheet>), as a spreadsheet program other than this one
// would write it.
void write_one_sheet_workbook(const std::filesystem::path& path, const std::string& sheet_rows,
                              const std::string& shared_strings, const std::string& styles);

}  // namespace pna::test
