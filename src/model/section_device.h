// The booster pump or reducing valve a section of a loop leads into, as the
// walks, the device table and the listing read it.
#pragma once

#include "model/tables.h"

namespace pna {

// A flagged section runs into its device forward (device at its end node) when
// the loop runs it in data direction, reversed (device at its start node)
// otherwise. Its setting says pump (> 0) or valve (< 0).
struct SectionDevice {
    bool forward_pump = false, reversed_pump = false, forward_valve = false, reversed_valve = false;
};

// The device of section `pos` of loop `loop` in the current case; all false
// when the section is not flagged.
SectionDevice section_device(const Tables& d, int loop, int pos);

}  // namespace pna
