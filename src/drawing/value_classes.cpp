#include "drawing/value_classes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace pna::drawing {

namespace {

// The ramp from low to high, blue to red, each colour one of the standard
// colours of CAD programs (the AutoCAD colour index) with its RGB value, so
// that the painted sheet and the DXF show the same colours.
struct RampColour {
    Rgb rgb;
    int aci;
};
constexpr std::array<RampColour, 6> kRamp = {{
    {{0, 0, 255}, 170},    // blue
    {{0, 127, 255}, 150},  // azure
    {{0, 204, 204}, 132},  // dark cyan
    {{0, 204, 0}, 92},     // dark green
    {{204, 153, 0}, 42},   // dark amber
    {{255, 0, 0}, 10},     // red
}};
constexpr int kMostClasses = static_cast<int>(kRamp.size());

// The round width: 1, 2, 2.5 or 5 times a power of ten, at least `least`.
double round_width(double least) {
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * decade >= least * (1 - 1e-12)) return f * decade;
    return 10 * decade;
}

// The decimals that show every break of a width exactly.
int decimals_of(double width) {
    for (int d = 0; d < 6; ++d) {
        const double scaled = width * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, scaled)) return d;
    }
    return 6;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v == 0 ? 0.0 : v);
    return buf;
}

}  // namespace

std::optional<Colouring> parse_colouring(std::string_view text) {
    if (text == "check") return Colouring{};
    Colouring c;
    bool nodes = false, pipes = false;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string_view word =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (word == "head" && !nodes) {
            c.nodes = NodeColouring::EffectiveHead;
            nodes = true;
        } else if ((word == "velocity" || word == "gradient") && !pipes) {
            c.pipes = word == "velocity" ? PipeColouring::Velocity : PipeColouring::Gradient;
            pipes = true;
        } else {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) return c;
        start = comma + 1;
    }
}

std::string colouring_text(const Colouring& c) {
    std::string out;
    if (c.nodes == NodeColouring::EffectiveHead) out = "head";
    if (c.pipes != PipeColouring::Check)
        out += std::string(out.empty() ? "" : ",") +
               (c.pipes == PipeColouring::Velocity ? "velocity" : "gradient");
    return out.empty() ? "check" : out;
}

std::string_view quantity_name(ValueQuantity q) {
    switch (q) {
        case ValueQuantity::EffectiveHead:
            return "有効水頭";
        case ValueQuantity::Velocity:
            return "流速";
        case ValueQuantity::Gradient:
            return "動水勾配";
    }
    return "";
}

std::string_view quantity_unit(ValueQuantity q) {
    switch (q) {
        case ValueQuantity::EffectiveHead:
            return "m";
        case ValueQuantity::Velocity:
            return "m/s";
        case ValueQuantity::Gradient:
            return "‰";
    }
    return "";
}

int ValueClasses::class_of(double value) const {
    if (!std::isfinite(value) || classes.empty()) return -1;
    for (size_t i = 0; i < classes.size(); ++i)
        if (value >= classes[i].lower && value < classes[i].upper) return static_cast<int>(i);
    return value == classes.back().upper ? static_cast<int>(classes.size()) - 1 : -1;
}

ValueClasses value_classes(ValueQuantity q, const std::vector<double>& values) {
    ValueClasses out;
    out.quantity = q;
    bool any = false;
    double lo = 0, hi = 0;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any) return out;
    const std::string unit(quantity_unit(q));
    // Low heads are the faults of a network, high velocities and gradients
    // its costs: red at the bad end.
    const bool red_low = q == ValueQuantity::EffectiveHead;
    if (hi == lo) {
        const RampColour& c = kRamp[red_low ? 0 : kRamp.size() - 1];
        out.classes.push_back({lo, hi, c.rgb, c.aci, fixed(lo, 3) + " " + unit});
        return out;
    }
    const double width = round_width((hi - lo) / 5);
    const double first = std::floor(lo / width);
    int count = static_cast<int>(std::ceil((hi - first * width) / width - 1e-9));
    count = std::clamp(count, 1, kMostClasses);
    const int decimals = decimals_of(width);
    for (int i = 0; i < count; ++i) {
        // Breaks from whole multiples of the width, so that the edges of
        // neighbouring classes are the same number.
        const double lower = (first + i) * width, upper = (first + i + 1) * width;
        // The colours spread over the whole ramp whatever the count.
        const int at = count == 1 ? kMostClasses - 1
                                  : static_cast<int>(std::lround(static_cast<double>(i) *
                                                                 (kMostClasses - 1) / (count - 1)));
        const RampColour& c = kRamp[red_low ? kMostClasses - 1 - at : at];
        out.classes.push_back(
            {lower, upper, c.rgb, c.aci,
             fixed(lower, decimals) + "〜" + fixed(upper, decimals) + " " + unit});
    }
    // The first class holds the least value and the last the greatest (a
    // rounding of the multiples could leave either just outside).
    out.classes.front().lower = std::min(out.classes.front().lower, lo);
    out.classes.back().upper = std::max(out.classes.back().upper, hi);
    return out;
}

}  // namespace pna::drawing
