// The water-supply demand step of a case: population, hourly peak ratios,
// fire and miscellaneous supplies, accumulated towards the source.
#pragma once

namespace pna {

struct Run;

void water_supply_demands(Run& run);  // water-supply demand step of the current case
void sum_case_population(Run& run);   // case totals of the water-supply demand step

}  // namespace pna
