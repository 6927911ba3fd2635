// The pages of the drawing painted with QPainter: per case the network on an
// A3 landscape sheet, then per case the grade profile of every open route.
#pragma once

#include <QPicture>
#include <string>
#include <vector>

#include "drawing/drawing_input.h"

namespace pna::drawing {

// Paints every page into `bytes`. Needs a Qt GUI application.
DrawingSummary draw_results(const DrawingInput& input, DrawingFormat format, std::string& bytes);
// As above, with every page also recorded as a picture in `pictures` (the
// PDF is then left empty).
DrawingSummary draw_results(const DrawingInput& input, DrawingFormat format, std::string& bytes,
                            std::vector<QPicture>* pictures);

// The pages of the PDF drawing, each recorded as painted (QPainter calls at
// 600 dpi in A3 landscape): what the painting of the same pages is measured
// by, without the work that decides what goes where.
std::vector<QPicture> page_pictures(const DrawingInput& input);

}  // namespace pna::drawing
