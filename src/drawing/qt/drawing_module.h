// The drawing module's entry (declared for its callers in
// results/drawing_module.h, against which it is checked).
#pragma once

#include <string>

#include "drawing/drawing_input.h"

extern "C" __attribute__((visibility("default"))) pna::drawing::DrawingSummary pna_draw_results(
    const pna::drawing::DrawingInput* input, pna::drawing::DrawingFormat format,
    std::string* bytes);
