// The agricultural demand of a case from irrigated areas, soils and the
// puddling-day rotation.
#pragma once

namespace pna {

struct Run;

void agricultural_demands(Run& run);

}  // namespace pna
