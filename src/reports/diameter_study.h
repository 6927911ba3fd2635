// The diameter study (口径検討用) of the sizing pass: the sections with their
// nodes, diameters and heads, on the progress list and in the report.
#pragma once

namespace pna {

struct Run;

void write_diameter_study(Run& run);
// The diameter study of the case as values (Run::results).
void record_diameter_study(Run& run);

}  // namespace pna
