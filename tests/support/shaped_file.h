// Test support for the readers: a small data file of either kind, built from
// the control items that decide which sections it holds, section by section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pna::test {

struct FileShape {
    int kind = 1;       // project_kind
    int types = 0;      // pipe_type_count
    int flow = 0;       // flow_mode
    int dmode = 1;      // diameter_mode
    int misc = 0;       // misc_kind_count
    int adjust = 0;     // adjust_count (0 or 1)
    int secondary = 0;  // secondary_count (agricultural)
    int check = 0;      // check_flag
    int cases = 2;      // case_count as written in control record 2
};

// One section: the name the readers give it in diagnostics, its header lines
// (ending with "*") and its value lines.
struct Section {
    std::string name;
    std::vector<std::string> header;
    std::vector<std::string> body;
};

// The sections of a file of the given shape, in file order, holding exactly the
// sections that the shape calls for. The network is the open route 1-2-3 (pipes
// 150 mm x 100 m and 100 mm x 80 m); every section carries values that the
// tests recognise (see the .cpp).
std::vector<Section> shaped_file_sections(const FileShape& s);

// The whole text with CR LF line ends; `cut` sections are written in full and
// the next one (when cut < size) with its header and only `keep_lines` values.
std::string join_sections(const std::vector<Section>& sections, size_t cut = SIZE_MAX,
                          size_t keep_lines = 0);

}  // namespace pna::test
