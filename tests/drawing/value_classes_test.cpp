// The classes of a map by value: round breaks covering the values, colours
// from the bad end, labels with units; and the option's text.
#include "drawing/value_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pna::drawing {
namespace {

std::vector<std::string> labels_of(const ValueClasses& c) {
    std::vector<std::string> out;
    for (const ValueClass& k : c.classes) out.push_back(k.label);
    return out;
}

TEST(ValueClasses, RoundBreaksCoverTheValues) {
    // Heads 12.3 to 40.2 m: a fifth of the range is 27.9 / 5 = 5.58, so the
    // width is the next round number, 10; the first class starts at
    // floor(12.3 / 10) x 10 = 10, and (40.2 - 10) / 10 = 3.02 makes 4 classes.
    const ValueClasses heads =
        value_classes(ValueQuantity::EffectiveHead, {18.9, 12.3, 40.2, 31.0});
    EXPECT_EQ(labels_of(heads),
              (std::vector<std::string>{"10〜20 m", "20〜30 m", "30〜40 m", "40〜50 m"}));
    EXPECT_EQ(heads.class_of(12.3), 0);
    EXPECT_EQ(heads.class_of(20.0), 1);  // a break belongs to the class above it
    EXPECT_EQ(heads.class_of(40.2), 3);
    EXPECT_EQ(heads.class_of(9.99), -1);
    EXPECT_EQ(heads.class_of(std::nan("")), -1);
    // Low heads are the faults: red at the bottom, blue at the top.
    EXPECT_EQ(heads.classes.front().colour, (Rgb{255, 0, 0}));
    EXPECT_EQ(heads.classes.front().cad_colour, 10);
    EXPECT_EQ(heads.classes.back().colour, (Rgb{0, 0, 255}));
    EXPECT_EQ(heads.classes.back().cad_colour, 170);

    struct Case {
        const char* what;
        ValueQuantity q;
        std::vector<double> values;
        std::vector<std::string> labels;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // 1.26 / 5 = 0.252: 0.25 is short of it, so 0.5; one decimal.
        {"velocities",
         ValueQuantity::Velocity,
         {0.05, 0.62, 1.31},
         {"0.0〜0.5 m/s", "0.5〜1.0 m/s", "1.0〜1.5 m/s"}},
        // 11 / 5 = 2.2: a width of 2.5, 12 / 2.5 = 4.8 makes 5 classes.
        {"gradients",
         ValueQuantity::Gradient,
         {1.0, 12.0},
         {"0.0〜2.5 ‰", "2.5〜5.0 ‰", "5.0〜7.5 ‰", "7.5〜10.0 ‰", "10.0〜12.5 ‰"}},
        {"heads below ground",
         ValueQuantity::EffectiveHead,
         {-3.2, 5.0},
         {"-4〜-2 m", "-2〜0 m", "0〜2 m", "2〜4 m", "4〜6 m"}},
        {"one value", ValueQuantity::EffectiveHead, {7.0, 7.0}, {"7.000 m"}},
        {"no finite value", ValueQuantity::Velocity, {nan}, {}},
        {"no value", ValueQuantity::Velocity, {}, {}},
    };
    for (const Case& c : cases) {
        const ValueClasses v = value_classes(c.q, c.values);
        EXPECT_EQ(labels_of(v), c.labels) << c.what;
    }
    // Every spread of values fits in six classes that hold them all.
    for (double span : {0.001, 0.7, 4.99, 5.01, 99.0, 123456.0})
        for (double low : {-17.3, 0.0, 2.5, 1001.0}) {
            const ValueClasses v = value_classes(ValueQuantity::Velocity, {low, low + span});
            ASSERT_FALSE(v.classes.empty());
            EXPECT_LE(v.classes.size(), 6u) << low << " + " << span;
            EXPECT_EQ(v.class_of(low), 0) << low << " + " << span;
            EXPECT_EQ(v.class_of(low + span), static_cast<int>(v.classes.size()) - 1)
                << low << " + " << span;
        }
}

TEST(ValueClasses, TheOptionsTextNamesNodesAndPipesOnceEach) {
    using N = NodeColouring;
    using P = PipeColouring;
    struct Case {
        const char* text;
        std::optional<Colouring> colouring;
    };
    const Case cases[] = {
        {"check", Colouring{}},
        {"head", Colouring{N::EffectiveHead, P::Check}},
        {"velocity", Colouring{N::Check, P::Velocity}},
        {"gradient,head", Colouring{N::EffectiveHead, P::Gradient}},
        {"head,velocity", Colouring{N::EffectiveHead, P::Velocity}},
        {"", std::nullopt},
        {"head,head", std::nullopt},
        {"velocity,gradient", std::nullopt},
        {"head,", std::nullopt},
        {"check,head", std::nullopt},
        {"Head", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_colouring(c.text), c.colouring) << c.text;
        if (c.colouring) {
            EXPECT_EQ(parse_colouring(colouring_text(*c.colouring)), c.colouring);
        }
    }
}

}  // namespace
}  // namespace pna::drawing
