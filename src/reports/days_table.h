// 日数別給水量一覧表: the supply by days table of an agricultural case.
#pragma once

namespace pna {

struct Run;

void write_days_table(Run& run);
// The days table of the case as values (Run::results).
void record_days_table(Run& run);

}  // namespace pna
