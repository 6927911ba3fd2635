// The hydraulic formulas and the project rules, each against a value worked
// by hand and, where two formulas belong together, against each other.
#include "model/hydraulics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "model/project_rules.h"

namespace pna {
namespace {

TEST(Hydraulics, HandCheckedValues) {
    struct Case {
        const char* formula;
        double value;
        double expected;
        double tolerance;
    };
    const double b = weston_diameter_term(0.05);
    const Case cases[] = {
        // 0.7853975 * 0.05^2 = 0.7853975 * 0.0025 = 0.00196349375
        {"pipe_area", pipe_area(0.05), 0.00196349375, 1e-15},
        // 0.001 / 0.00196349375 = 0.5092962
        {"flow_velocity", flow_velocity(0.001, 0.05), 0.5092962, 1e-7},
        // 10.666 * 100^-1.85 * 0.1^-4.87 = 10.666 * 10^-3.7 * 10^4.87
        //   = 10.666 * 10^1.17 = 10.666 * 14.79108 = 157.7617
        {"hazen_williams_resistance", hazen_williams_resistance(100, 0.1), 157.7617, 1e-4},
        // 157.7617 * 0.01^1.85 = 157.7617 * 10^-3.7 = 157.7617 * 1.995262e-4 = 0.0314776
        {"hazen_williams_gradient",
         hazen_williams_gradient(hazen_williams_resistance(100, 0.1), 0.01), 0.0314776, 1e-7},
        // 1.85 * 157.7617 * 0.01^0.85 = 1.85 * 157.7617 * 10^-1.7 = 291.8591 * 0.01995262
        //   = 5.823356
        {"hazen_williams_gradient_slope",
         hazen_williams_gradient_slope(hazen_williams_resistance(100, 0.1), 0.01), 5.823356, 1e-6},
        // 0.35464 * 120 * 0.05^0.63 * 0.00927967^0.54 = 42.5568 * 0.1515549 * 0.0798484
        //   = 0.514977; the sign of the gradient does not matter
        {"hazen_williams_velocity", hazen_williams_velocity(120, 0.05, -0.00927967), 0.514977,
         1e-6},
        // 0.1 * 2^0.205 = 0.1 * 1.152686 = 0.1152686
        {"hazen_williams_sized_diameter", hazen_williams_sized_diameter(0.1, 2), 0.1152686, 1e-7},
        // 100 * (130 / 110)^(1.85 / 4.87) = 100 * 1.181818^0.3798768 = 106.5517
        {"hazen_williams_equivalent_diameter", hazen_williams_equivalent_diameter(100, 130, 110),
         106.5517, 1e-4},
        // 0.01739 - 0.1087 * 0.05 = 0.01739 - 0.005435 = 0.011955
        {"weston_diameter_term", b, 0.011955, 1e-15},
        // 50 mm, 100 m, 1 L/s: V = 0.5092962 (as a float, 0.5092962384);
        // (0.0126 + 0.011955 / sqrt(0.5092962)) * (100 / 0.05) * 0.5092962^2 / 19.6
        //   = (0.0126 + 0.011955 / 0.7136499) * 2000 * 0.2593826 / 19.6 = 0.7768752
        {"weston_head_loss",
         weston_head_loss(b, 100 / 0.05, static_cast<float>(0.001 / pipe_area(0.05))), 0.7768752,
         1e-7},
        // At rest: no loss, and no division by zero.
        {"weston_head_loss at rest", weston_head_loss(b, 2000, 0), 0, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.formula;
}

// The two area forms differ at most in the last bit of a double.
TEST(Hydraulics, AreaFormsAgreeToTheLastBit) {
    for (double d : {0.013, 0.02, 0.025, 0.04, 0.05, 0.055}) {
        const double q = 0.0007;
        const double v = q / pipe_area(d);
        const double ulp = std::nextafter(v, 2 * v) - v;
        EXPECT_NEAR(flow_velocity(q, d), v, 2 * ulp) << d;
    }
}

// The slopes the balancing solves with are the derivatives of the losses.
TEST(Hydraulics, SlopesAreTheDerivativesOfTheLosses) {
    const double r = hazen_williams_resistance(110, 0.15);
    const double d = 0.04, len = 80, b = weston_diameter_term(d), area = pipe_area(d);
    auto weston = [&](double q) { return weston_head_loss(b, len / d, q / area); };
    const struct {
        const char* formula;
        std::function<double(double)> loss;
        std::function<double(double)> slope;
    } cases[] = {
        {"Hazen-Williams", [&](double q) { return hazen_williams_gradient(r, q); },
         [&](double q) { return hazen_williams_gradient_slope(r, q); }},
        {"Weston", weston,
         [&](double q) { return weston_head_loss_slope(b, len / d, area, q / area); }},
    };
    for (const auto& c : cases)
        for (double q : {0.0005, 0.002, 0.02}) {
            const double h = q * 1e-6;
            const double numeric = (c.loss(q + h) - c.loss(q - h)) / (2 * h);
            EXPECT_NEAR(c.slope(q), numeric, 1e-5 * std::fabs(numeric)) << c.formula << " q " << q;
        }
}

// The equivalent diameter at C 110 has the same Hazen-Williams resistance, and
// the velocity formula inverts the gradient formula to within the rounding of
// their constants and exponents (about 1 %).
TEST(Hydraulics, HazenWilliamsFormulasAgree) {
    const double eq = hazen_williams_equivalent_diameter(0.2, 140, 110);
    EXPECT_NEAR(hazen_williams_resistance(110, eq) / hazen_williams_resistance(140, 0.2), 1, 1e-12);
    const double q = 0.01, c = 100, d = 0.1;
    const double s = hazen_williams_gradient(hazen_williams_resistance(c, d), q);
    // 1.284424 against 0.01 / 0.00785398 = 1.273241
    EXPECT_NEAR(hazen_williams_velocity(c, d, s) / flow_velocity(q, d), 1, 0.01);
}

TEST(ProjectRules, TypeColumnsAndSmallPipes) {
    struct Case {
        int kind, types;
        bool typed;
    };
    for (const Case& c :
         {Case{1, 0, false}, Case{1, 2, true}, Case{2, 0, true}, Case{2, 3, true}}) {
        ControlData control;
        control.project_kind = c.kind;
        control.pipe_type_count = c.types;
        EXPECT_EQ(records_have_type_columns(control), c.typed) << c.kind << "," << c.types;
    }
    struct Pipe {
        int kind;
        float diameter_m;
        bool small;
    };
    const Pipe pipes[] = {
        {1, 0.05f, true},
        {1, 0.055f, true},
        {1, metres_from_mm(55), true},  // 55 mm as read: 55 / 1000 stored as a float is 0.055f
        {1, std::nextafter(0.055f, 1.0f), false},
        {1, metres_from_mm(75), false},
        {2, 0.05f, false},  // agricultural pipes never follow Weston
    };
    for (const Pipe& p : pipes)
        EXPECT_EQ(is_small_water_pipe(p.kind, p.diameter_m), p.small)
            << p.kind << " " << p.diameter_m;
}

TEST(ProjectRules, PipeTypeAndC) {
    PipeCatalogue cat;
    cat.pipe_type_name.dim(3);
    cat.type_c.dim(10);
    cat.type_dmin.dim(3);
    cat.type_dmax.dim(3);
    const char* names[] = {"", "DCIP", "PVC", "SP"};
    const float c[] = {0, 130, 140, 120};
    const float lo[] = {0, 0, 100, 300}, hi[] = {0, 100, 300, 600};
    for (int t = 1; t <= 3; ++t) {
        cat.pipe_type_name(t) = names[t];
        cat.type_c(t) = c[t];
        cat.type_dmin(t) = lo[t];
        cat.type_dmax(t) = hi[t];
    }
    // By number: only a whole number among the types names one.
    EXPECT_EQ(pipe_type_by_number(2, 3), 2);
    for (float no : {0.0f, -1.0f, 2.5f, 4.0f, 1e10f})
        EXPECT_EQ(pipe_type_by_number(no, 3), 0) << no;
    // By band: the lower bound belongs to the band, the upper to the next.
    EXPECT_EQ(pipe_type_for_diameter(cat, 3, metres_from_mm(99)), 1);
    EXPECT_EQ(pipe_type_for_diameter(cat, 3, metres_from_mm(100)), 2);
    EXPECT_EQ(pipe_type_for_diameter(cat, 3, metres_from_mm(300)), 3);
    EXPECT_EQ(pipe_type_for_diameter(cat, 3, metres_from_mm(600)), 0);
    // C: water supply always 110; agricultural the type's, type 1 by default.
    EXPECT_EQ(default_pipe_c(1, cat), 110);
    EXPECT_EQ(default_pipe_c(2, cat), 130);
    EXPECT_EQ(pipe_type_c(1, cat, 3), 110);
    EXPECT_EQ(pipe_type_c(2, cat, 3), 120);
    // Agricultural PVC of 175 mm and more.
    EXPECT_TRUE(is_large_agricultural_pvc(2, "PVC", metres_from_mm(175)));
    EXPECT_FALSE(is_large_agricultural_pvc(2, "PVC", metres_from_mm(174)));
    EXPECT_FALSE(is_large_agricultural_pvc(2, "SP", metres_from_mm(200)));
    EXPECT_FALSE(is_large_agricultural_pvc(1, "PVC", metres_from_mm(200)));
}

TEST(ProjectRules, DemandFlows) {
    struct Case {
        const char* what;
        double value;
        double expected;
    };
    const Case cases[] = {
        // 10 mm/day over 8640 m2, factor 0.8: 10 * 8640 / 86400 / 0.8 = 1.25 L/s
        {"depth flow, L/s", depth_flow_lps(10, 8640, 0.8f), 1.25},
        {"depth flow, m3/s", depth_flow_m3s(10, 8640, 0.8f), 0.00125},
        // 1 * 10800 / 86400 / 1 = 0.125 L/s: half a hundredth rounds up to 0.13
        {"depth flow, half up", depth_flow_lps(1, 10800, 1), 0.13},
        // 10 * 10 / 86400 / 0.8 = 0.00145 L/s: floor(0.145 + 0.5) = 0
        {"depth flow, below half", depth_flow_lps(10, 10, 0.8f), 0},
        // 8.64 m3/day: floor(8.64 / 86400 * 1e5 + 0.5) / 1e5 = floor(10.5) / 1e5 = 0.0001 m3/s
        {"miscellaneous supply", misc_supply_flow(8.64f), 0.0001},
        // 37 persons at 333 L: 37 * 333 / 1000 = 12.321 m3/day
        {"daily maximum", daily_max_supply(37, 333), 12.321},
        // times 1.5: 18.4815, to the hundredth 18.48
        {"section supply", section_daily_supply(37, 333, 1.5f), 18.48},
        // 1 person at 5 L: 0.005 m3/day, half a hundredth up to 0.01
        {"section supply, half up", section_daily_supply(1, 5, 1), 0.01},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.what;
}

}  // namespace
}  // namespace pna
