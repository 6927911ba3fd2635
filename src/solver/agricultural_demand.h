// The agricultural demand of a case from irrigated areas, soils and the
// puddling-day rotation.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pna {

struct Run;
struct Tables;

// A warning (the source's place in the list of sources, the text) for every
// secondary-source node that also has an irrigated area or a miscellaneous
// supply: the source's inflow replaces that demand in the flows, while the
// supply by days table still lists it.
std::vector<std::pair<int, std::string>> secondary_source_warnings(const Tables& d);

void agricultural_demands(Run& run);

}  // namespace pna
