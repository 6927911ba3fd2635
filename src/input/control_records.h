// The control records and the project and case names.
#pragma once

namespace pna {

struct Run;

void read_control_record_1(Run& run);
void read_control_record_2(Run& run);
void read_project_and_case_names(Run& run);

}  // namespace pna
