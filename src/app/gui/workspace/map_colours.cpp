/*
 * Turns a value's class or a pressure-check verdict into a fixed RGB colour for the results map;
 * an unclassified value and an unlisted verdict both fall back to the same grey.
 */
#include "app/gui/workspace/map_colours.h"

namespace pna::gui {

QColor class_colour(const drawing::ValueClass& c) {
    return QColor(c.colour.r, c.colour.g, c.colour.b);
}

QColor class_colour(const drawing::ValueClasses& classes, double value) {
    const int k = classes.class_of(value);
    // class_of gives a negative index for a value that falls in no class, and that value gets the
    // grey.
    if (k < 0) return QColor(120, 120, 120);
    return class_colour(classes.classes[static_cast<size_t>(k)]);
}

QColor verdict_colour(Verdict v) {
    switch (v) {
        case Verdict::Pass:
            return QColor(60, 160, 70);
        case Verdict::Caution:
            return QColor(235, 160, 0);
        case Verdict::Fail:
            return QColor(215, 40, 40);
        case Verdict::NotJudged:
            return QColor(120, 120, 120);
    }
    return QColor(120, 120, 120);
}

QColor change_colour() {
    return QColor(255, 0, 200);
}

}  // namespace pna::gui
