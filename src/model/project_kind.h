// The kinds that steer a run: what a project designs, and which pass of the
// case loop is running.
#pragma once

#include <cstdint>

namespace pna {

// What a project designs, by the first item of control record 1: 1 a water
// supply, 2 agricultural water; any other value is refused by the reader.
enum class ProjectKind { WaterSupply, Agricultural, Unknown };

constexpr ProjectKind project_kind_of(int32_t item) {
    return item == 1   ? ProjectKind::WaterSupply
           : item == 2 ? ProjectKind::Agricultural
                       : ProjectKind::Unknown;
}

// The passes of the case loop: when diameters are sized, a sizing pass runs
// through the cases before the final pass that writes the report.
enum class Pass { Sizing, Final };

}  // namespace pna
