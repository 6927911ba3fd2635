// Graduated classes of a quantity over the nodes or pipes of a case: round
// class breaks covering the values, a colour per class (the same on the
// painted sheet and in CAD) and the legend's label of each class with its
// unit. What colours a map by value, on the drawing and in the window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pna::drawing {

// What a map is coloured by.
enum class ValueQuantity {
    EffectiveHead,  // of a node, m
    Velocity,       // of a pipe, m/s
    Gradient,       // of a pipe, the head loss per length, per mille (its magnitude)
};

// How the nodes and the pipes of a network sheet are coloured: by the
// verdicts of the pressure check, or by the classes of a value.
enum class NodeColouring { Check, EffectiveHead };
enum class PipeColouring { Check, Velocity, Gradient };
struct Colouring {
    NodeColouring nodes = NodeColouring::Check;
    PipeColouring pipes = PipeColouring::Check;
    bool operator==(const Colouring&) const = default;
};

// "check", or one or both of "head" and "velocity" or "gradient", separated
// by commas ("head,velocity"); nothing for any other text.
std::optional<Colouring> parse_colouring(std::string_view text);
// The text parse_colouring reads back.
std::string colouring_text(const Colouring& c);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// One class: the values from `lower` up to (not including) `upper`; the last
// class also holds `upper`.
struct ValueClass {
    double lower = 0, upper = 0;
    Rgb colour;
    int cad_colour = 7;  // the AutoCAD colour index of the same colour
    std::string label;   // "10〜20 m"
};

struct ValueClasses {
    ValueQuantity quantity = ValueQuantity::EffectiveHead;
    std::vector<ValueClass> classes;  // ascending; empty when there were no values
    // The class of a value: its index, or -1 for a value outside every class
    // or not finite.
    int class_of(double value) const;
};

// The name and unit of a quantity as the legend gives them: "有効水頭", "m".
std::string_view quantity_name(ValueQuantity q);
std::string_view quantity_unit(ValueQuantity q);

// At most six classes of equal width, the width a round number (1, 2, 2.5 or
// 5 times a power of ten) of at least a fifth of the values' range, the first
// starting at the multiple of the width at or below the least value. Values
// that are all equal make one class of that value. Values that are not finite
// are left out. Low effective heads are red and high ones blue; low
// velocities and gradients blue and high ones red.
ValueClasses value_classes(ValueQuantity q, const std::vector<double>& values);

}  // namespace pna::drawing
