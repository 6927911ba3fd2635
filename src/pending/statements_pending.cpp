// The supply statements are not built yet; each writes nothing. Remove this file
// when they exist.
#include "reports/reports.h"

namespace pna {

void write_supply_statement(Run&) {}
void write_days_table(Run&) {}

}  // namespace pna
