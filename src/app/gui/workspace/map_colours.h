// The colours of the results map: where a value stands between the smallest
// and the largest of the case, and the verdicts of the pressure check.
#pragma once

#include <QColor>

#include "results/pressure_check.h"

namespace pna::gui {

// A value's colour on a ramp from blue (the least of the case) through green
// and yellow to red (the most); a case whose values are all alike is green.
QColor value_colour(double value, double least, double most);

QColor verdict_colour(Verdict v);

// The halo of a node or pipe that changed against the run before.
QColor change_colour();

}  // namespace pna::gui
