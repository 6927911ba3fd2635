// The time a run's outputs are stamped with, so that a set of outputs can be
// told from another run's: SOURCE_DATE_EPOCH (seconds since 1970, UTC) when
// it is set, so that the same data gives the same files, else the clock.
#pragma once

#include <string>

namespace pna {

// "2026-12-13 11:57:23": local time, or UTC from SOURCE_DATE_EPOCH.
std::string run_stamp();

}  // namespace pna
