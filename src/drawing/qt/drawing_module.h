// The drawing (the network per case and the grade profiles of its open
// routes) as a module that the command line opens only when a drawing is
// asked, so that other runs load no part of Qt.
#pragma once

#include <string>

#include "drawing/drawing_input.h"

namespace pna::drawing {

inline const char* kDrawingModuleFile = "libpna_drawing.so";
inline const char* kDrawSymbol = "pna_draw_results";

// The entry: paints the pages into `bytes` (a PDF file, or one SVG image with
// the pages one under the other) with a Qt GUI application made for it when
// there is none. Throws std::runtime_error when the pages cannot be painted.
using DrawResults = DrawingSummary (*)(const DrawingInput* input, DrawingFormat format,
                                       std::string* bytes);

}  // namespace pna::drawing

extern "C" __attribute__((visibility("default"))) pna::drawing::DrawingSummary pna_draw_results(
    const pna::drawing::DrawingInput* input, pna::drawing::DrawingFormat format,
    std::string* bytes);
