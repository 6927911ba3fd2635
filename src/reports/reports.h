// The report tables written in the final pass.
#pragma once

namespace pna {

struct Run;

void write_supply_statement(Run& run);  // 給水量調書 (water supply)
void write_days_table(Run& run);        // 日数別給水量一覧表 (agricultural)
void write_hydraulic_tables(Run& run);  // 水理計算書: node and pipe tables
void write_route_listing(Run& run);     // 水理計算書: route listing

}  // namespace pna
