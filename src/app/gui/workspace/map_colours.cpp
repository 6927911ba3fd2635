#include "app/gui/workspace/map_colours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pna::gui {

QColor value_colour(double value, double least, double most) {
    // Stops of the ramp, evenly spaced from the least to the most.
    static const std::array<QColor, 5> stops{QColor(43, 90, 200), QColor(0, 160, 190),
                                             QColor(60, 170, 70), QColor(230, 190, 0),
                                             QColor(215, 50, 40)};
    if (!(most > least) || !std::isfinite(value)) return stops[2];
    const double t = std::clamp((value - least) / (most - least), 0.0, 1.0) *
                     static_cast<double>(stops.size() - 1);
    const size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
    const double f = t - static_cast<double>(i);
    const QColor& a = stops[i];
    const QColor& b = stops[i + 1];
    auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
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
