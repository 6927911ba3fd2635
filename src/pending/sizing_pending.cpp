// The loop balancing is being built on its own; until it is part of the engine
// this stand-in lets the sizing step link. It is weak, so the real balancing
// replaces it as soon as it exists. Remove this file then.
#include <stdexcept>

#include "solver/solver.h"

namespace pna {

[[gnu::weak]] void vemra_sub6760(Run&) { throw std::runtime_error("管網計算 (vemra_sub6760) が組み込まれていません"); }

}  // namespace pna
