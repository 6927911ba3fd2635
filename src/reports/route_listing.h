// 水理計算書: the route listing.
#pragma once

namespace pna {

struct Run;

void write_route_listing(Run& run);

}  // namespace pna
