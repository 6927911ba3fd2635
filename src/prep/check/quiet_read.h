// A data file read by the readers without echo, questions or report, with
// every field it held.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/data_layout.h"
#include "model/project_file.h"
#include "model/run.h"

namespace pna::prep {

// The section of the fields after the last section.
inline const std::string kTrailingSection = std::string("(") + kAfterLastSection + ")";

// One field as the readers read it: its line, its text and the section the
// reader was in.
using FieldRec = FieldRecord;

// What a read of a data file met: `fields` every field in reading order.
struct FieldsRead {
    std::vector<FieldRec> fields;
    std::vector<FieldRec> warnings;  // what the input channel read on past, with its line
    bool records_read = false;       // network records (and everything before them)
    bool loops_read = false;         // loop list
    bool nodes_read = false;         // node data and flows
    bool complete = false;           // every section
    std::string error;               // why reading stopped early, empty when complete
    int error_line = 0;
    std::string error_section;
};

// A data file read by the readers without echo, questions or report. The
// tables of `run` hold what was read.
struct QuietRead : FieldsRead {
    std::unique_ptr<Console> console;
    std::unique_ptr<Run> run;
};

// Reads the decoded text of a data file, or the file itself (CP932 or UTF-8).
QuietRead read_quietly_text(const std::string& utf8_text);
QuietRead read_quietly_file(const std::filesystem::path& path);

// What a file read to its end says, as the typed project: every field with
// the text it was written as, so that write_project_file gives back the bytes
// of a file it wrote. Counts come from the rows they count. Throws
// std::runtime_error when the file was not read to its end.
Project project_of(const QuietRead& r);

}  // namespace pna::prep
