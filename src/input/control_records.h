// The control records and the project and case names, and the section header
// that starts every section.
#pragma once

namespace pna {

struct Run;

void skip_section(Run& run);  // consumes a section header up to the field "*"
void read_control_record_1(Run& run);
void read_control_record_2(Run& run);
void read_project_and_case_names(Run& run);

}  // namespace pna
