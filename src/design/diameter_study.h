// The diameter study: the sections to size with their flows, gradients and
// diameters, on the progress list and in the report.
#pragma once

namespace pna {

struct Run;

void build_study_tables(Run& run);
void print_diameter_study(Run& run);
// The diameter study of the case as values (Run::results).
void record_diameter_study(Run& run);

}  // namespace pna
