// Test support: reads the tables of a written report back into rows of fields,
// so the results the program keeps can be compared with what it printed.
#pragma once

#include <string>
#include <vector>

namespace pna::test {

// One table of one case as printed, its pages joined: the data lines (headings,
// units, rules and blank lines left out) and each split at blanks.
struct PrintedTable {
    std::string kind;  // 節点, 管路, 路線, 給水量調書, 日数別給水量一覧表, 口径検討, 概算工事費
    std::string case_name;  // the case line under the title (none for the cost)
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> rows;
};

// The tables of the report, in the order they were printed. `lines` are the
// report's lines decoded to UTF-8 (report_lines).
std::vector<PrintedTable> parse_report(const std::vector<std::string>& lines);

// The tables of one kind, in print order.
std::vector<const PrintedTable*> tables_of(const std::vector<PrintedTable>& tables,
                                           const std::string& kind);

// Whether a field reads as a printed number ("1,250", "-0.408"), and its value.
bool is_printed_number(const std::string& field);
double printed_number(const std::string& field);

}  // namespace pna::test
