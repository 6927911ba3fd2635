// Report tables not built yet; each writes nothing. Remove an entry when its table exists.
#include "reports/reports.h"

namespace pna {

void write_supply_statement(Run&) {}
void write_days_table(Run&) {}
void write_hydraulic_tables(Run&) {}
void write_route_listing(Run&) {}

}  // namespace pna
