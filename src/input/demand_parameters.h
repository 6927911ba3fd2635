// The demand parameters of the project kind: water supply, or agricultural
// water with its soils and secondary sources.
#pragma once

namespace pna {

struct Run;

void read_water_supply_parameters(Run& run);  // unit supply and the hourly peak ratio table
void read_agricultural_parameters(Run& run);  // agricultural parameters, soils, secondary sources

}  // namespace pna
