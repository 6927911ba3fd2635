// 給水量調書: the supply statement of a water-supply case.
#pragma once

namespace pna {

struct Run;

void write_supply_statement(Run& run);
// The section table of the supply statement as values (Run::results).
void record_supply_statement(Run& run);

}  // namespace pna
