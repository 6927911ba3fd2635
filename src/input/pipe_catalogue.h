// The pipe catalogue: pipe types, unit prices and sizing data.
#pragma once

namespace pna {

struct Run;

void read_pipe_types(Run& run);   // pipe types, C values, type diameter ranges
void read_unit_prices(Run& run);  // unit-price table
void read_sizing_data(Run& run);  // provisional diameters and gradients of each case

}  // namespace pna
