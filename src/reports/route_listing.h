// 水理計算書: the route listing.
#pragma once

namespace pna {

struct Run;

void write_route_listing(Run& run);
// The routes and loops of the case as values (Run::results).
void record_route_listing(Run& run);

}  // namespace pna
