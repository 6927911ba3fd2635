// The drawing module as this folder calls it: the network per case and the
// grade profiles, painted in a module of its own (drawing/qt/drawing_module,
// which checks its entry against this type) so that other runs load no part
// of Qt.
#pragma once

#include <string>

#include "drawing/drawing_input.h"
#include "io/module_loader.h"

namespace pna {

inline constexpr Module kDrawingModule{"libpna_drawing.so", "管網図"};

// Paints the pages into `bytes` (a PDF file, one SVG image with the pages one
// under the other, or a DXF file of the network sheets) with a Qt GUI
// application made for it when there is none. Throws std::runtime_error when
// the pages cannot be painted.
using DrawResults = drawing::DrawingSummary (*)(const drawing::DrawingInput* input,
                                                drawing::DrawingFormat format, std::string* bytes);
inline constexpr ModuleEntry<DrawResults> kDrawResults{kDrawingModule, "pna_draw_results"};

}  // namespace pna
