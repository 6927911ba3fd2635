// The pages of the drawing painted with QPainter: per case the network on an
// A3 landscape sheet, then per case the grade profile of every open route.
#pragma once

#include <string>

#include "drawing/drawing_input.h"

namespace pna::drawing {

// Paints every page into `bytes`. Needs a Qt GUI application.
DrawingSummary draw_results(const DrawingInput& input, DrawingFormat format, std::string& bytes);

}  // namespace pna::drawing
