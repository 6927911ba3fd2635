// The colours of the results map: the classes of a value, the same as the
// drawing's network sheets give it, and the verdicts of the pressure check.
#pragma once

#include <QColor>

#include "drawing/value_classes.h"
#include "results/pressure_check.h"

namespace pna::gui {

// The colour of a value's class; grey for a value outside every class.
QColor class_colour(const drawing::ValueClasses& classes, double value);
QColor class_colour(const drawing::ValueClass& c);

QColor verdict_colour(Verdict v);

// The halo of a node or pipe that changed against the run before.
QColor change_colour();

}  // namespace pna::gui
