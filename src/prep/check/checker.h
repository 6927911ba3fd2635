// The data-file checker: every problem that can be found without calculating.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "prep/check/quiet_read.h"

namespace pna::prep {

// A problem found by the checker: the data file line (0 = the file as a whole)
// and a plain explanation. A warning tells what the calculation will do with
// data that is sound; it does not make the file fail the check.
struct Problem {
    int line;
    std::string text;
    // Where it comes from: the input channel or the run itself (which warns of
    // it on its own), a record whose fields do not fill its lines, or the check.
    enum class Source { Run, Layout, Check } source = Source::Check;
    // A warning: said by the check, but not counted as a problem.
    bool warning = false;
};

// How a finding names another line than its own: "12 行目" when not given
// (or when it gives nothing for the line); a workbook's sheet and row for the
// text made from a workbook.
using LineName = std::function<std::string(int line)>;

// Every problem of the data file that can be found without calculating, in
// line order.
std::vector<Problem> check_data(const QuietRead& r, const LineName& line_name = {});
std::vector<Problem> check_data_text(const std::string& utf8_text, const LineName& line_name = {});

// For a calculation about to start on run.tables.data_path: every problem of
// the file that the run does not tell of itself, as warning texts with their
// place.
std::vector<std::string> review_data_file(const Run& run);
// For a run that stopped reading with an error: the first record, at or before
// the line where reading stopped, whose fields do not fill its lines (empty
// when there is none).
std::string explain_read_error(const Run& run);

}  // namespace pna::prep
