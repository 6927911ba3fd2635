// Diameter sizing: the provisional diameters, the sizing arithmetic, the
// limits and nominal sizes, the largest diameter over the cases and the
// sizing data that cannot be computed. The provisional balancing is replaced
// by head losses written into the case's tables.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "model/run.h"
#include "solver/diameter_sizing.h"
#include "support/scripted_console.h"
#include "support/table_fill.h"

namespace pna {
namespace {

using test::LoopSection;
using test::ScriptedConsole;

// Case c of case_count cases with provisional diameter 100 mm and gradient
// 5 per mille in every case; nominal sizes 50 (band 40-75), 75 (75-100),
// 100 (100-150), 150 (150-200) and 250 (210-300): 200-210 lies in no band.
void set_sizing_data(Tables& d, int case_count) {
    d.control.case_count = case_count;
    d.case_no = case_count;
    d.final_pass = 0;
    d.catalogue.prov_diam.dim(20);
    d.catalogue.prov_gradient.dim(20);
    for (int c = 1; c <= case_count; ++c) {
        d.catalogue.prov_diam(c) = 100;
        d.catalogue.prov_gradient(c) = 5;
    }
    test::fill_size_table(d, {{50}, {75}, {100}, {150}, {250}});
    test::fill_size_bands(d, {{40, 75}, {75, 100}, {100, 150}, {150, 200}, {210, 300}});
}

// 32 ^ 0.205 = 2 ^ 1.025 = 2 * e^(0.025 * 0.693147) = 2 * 1.017480 = 2.034960.
// A gradient 32 times the provisional one (160 per mille) gives
// 100 mm * 2.034960 = 203.496 mm; 1/32 of it gives 100 / 2.034960 = 49.141 mm.
struct SizingCase {
    const char* what;
    float record_mm;
    float head_loss;  // m over 100 m
    float sizing_min_mm;
    float min_mm;
    float expected_mm;
};

TEST(Sizing, DiameterFromTheProvisionalGradient) {
    const SizingCase cases[] = {
        {"gradient equal to the provisional one keeps the provisional diameter", 1, 0.5f, 0, 0,
         100},
        {"flow against the loop sizes from the absolute gradient", 1, -0.5f, 0, 0, 100},
        {"a 10 mm entry is sized", 10, 0.5f, 0, 0, 100},
        {"min_diam 0 leaves the size unsnapped", 1, 0.015625f, 0, 0, 49.141f},
        {"min_diam set snaps to the size of the band", 1, 0.015625f, 0, 20, 50},
        {"a value in no band stays as computed", 1, 16, 0, 20, 203.496f},
        {"sizing_min_diam lifts a small result", 1, 0.015625f, 60, 0, 60},
        {"min_diam lifts the snapped size", 1, 0.015625f, 0, 75, 75},
        {"an 11 mm entry is kept", 11, 0.5f, 0, 0, 11},
        {"an 11 mm entry is raised to min_diam", 11, 0.5f, 0, 50, 50},
        {"a given pipe is never sized", 150, 16, 0, 20, 150},
    };
    for (const SizingCase& sc : cases) {
        SCOPED_TRACE(sc.what);
        ScriptedConsole console;
        pna::Run run(console);
        Tables& d = run.tables;
        set_sizing_data(d, 1);
        d.control.sizing_min_diam = sc.sizing_min_mm / 1000.0f;
        d.control.min_diam = sc.min_mm / 1000.0f;
        test::fill_loop_sections(d, {{1, 1, 1, "A", "B", sc.record_mm, 100}});
        d.case_state.loop_head_loss(1, 1) = sc.head_loss;
        size_from_gradients(run);
        EXPECT_NEAR(d.loops.loop_diam(1, 1) * 1000.0, sc.expected_mm, 0.001);
        EXPECT_FLOAT_EQ(d.loops.loop_diam_max(1, 1), d.loops.loop_diam(1, 1));
        if (sc.record_mm <= 10) {
            EXPECT_FLOAT_EQ(d.case_state.loop_gradient(1, 1), sc.head_loss / 100.0f);
        }
    }
}

TEST(Sizing, ProvisionalDiameters) {
    ScriptedConsole console;
    pna::Run run(console);
    Tables& d = run.tables;
    set_sizing_data(d, 2);
    d.case_no = 1;
    d.catalogue.prov_diam(1) = 80;
    test::fill_loop_sections(d, {{1, 1, 1, "A", "B", 1},
                                 {1, 2, 2, "B", "C", 10},
                                 {1, 3, 3, "C", "D", 150},
                                 {1, 4, 4, "D", "A", 5}});
    d.loops.loop_diam(1, 1) = 0.2f;  // what case 2 sized
    d.loops.loop_diam(1, 4) = 0.125f;
    set_provisional_diameters(run);
    EXPECT_FLOAT_EQ(d.loops.loop_diam(1, 1), 0.08f);   // 1 mm: the case's provisional diameter
    EXPECT_FLOAT_EQ(d.loops.loop_diam(1, 2), 0.01f);   // 10 mm: its own diameter
    EXPECT_FLOAT_EQ(d.loops.loop_diam(1, 3), 0.15f);   // given
    EXPECT_FLOAT_EQ(d.loops.loop_diam(1, 4), 0.125f);  // 5 mm: what the earlier case left
}

TEST(Sizing, LargestOverTheCasesAndSharedPipesAgree) {
    ScriptedConsole console;
    pna::Run run(console);
    Tables& d = run.tables;
    set_sizing_data(d, 3);
    d.control.min_diam = 0.02f;
    // Section 1 is shared: loop 1 runs it A->B, loop 2 B->A. Section 2 only in loop 1.
    test::fill_loop_sections(
        d, {{1, 1, 1, "A", "B", 1}, {1, 2, 2, "B", "C", 1}, {2, 1, 1, "B", "A", 1}});
    // Provisional diameters 150, 100, 100 mm in cases 3, 2, 1. At the
    // provisional gradient section 1 sizes to 150 mm in case 3 and 100 mm after:
    // it keeps 150. Section 2 sizes 150, 100, then in case 1 at 32 times the
    // gradient 203.5 mm (in no band): it ends at 203.5.
    const float prov[] = {0, 100, 100, 150};
    for (int c = 3; c >= 1; --c) {
        d.case_no = c;
        d.catalogue.prov_diam(c) = prov[c];
        d.case_state.loop_head_loss(1, 1) = 0.5;   // ratio 1: the provisional diameter
        d.case_state.loop_head_loss(2, 1) = -0.5;  // the shared pipe seen from loop 2
        d.case_state.loop_head_loss(1, 2) = (c == 1) ? 16 : 0.5;
        size_from_gradients(run);
        if (c == 3) {
            EXPECT_FLOAT_EQ(d.loops.loop_diam(1, 1), 0.15f);
            EXPECT_FLOAT_EQ(d.loops.loop_diam(1, 2), 0.15f);
        }
    }
    EXPECT_FLOAT_EQ(d.loops.loop_diam(1, 1), 0.15f);  // 150 in case 3, 100 in case 1: 150
    EXPECT_FLOAT_EQ(d.loops.loop_diam(2, 1), 0.15f);
    EXPECT_FLOAT_EQ(d.loops.loop_diam_max(2, 1), 0.15f);
    EXPECT_NEAR(d.loops.loop_diam(1, 2) * 1000.0, 203.496, 0.001);  // grew in the last case
    EXPECT_FLOAT_EQ(d.loops.loop_diam_max(1, 2), d.loops.loop_diam(1, 2));
}

TEST(Sizing, DataThatCannotBeSizedEndsTheRun) {
    struct ErrorCase {
        const char* what;
        float length;
        float prov_mm;
        float prov_gradient;
        const char* names;
        int sec = 2;
    };
    const ErrorCase cases[] = {
        {"section to size with length 0", 0, 100, 5, "管網 1 の区間 2 (A - B)"},
        {"provisional gradient 0", 100, 100, 0, "ケース 1 (平常時) の仮動水勾配"},
        {"negative provisional gradient", 100, 100, -5, "ケース 1 (平常時) の仮動水勾配"},
        {"provisional diameter 0", 100, 0, 5, "ケース 1 (平常時) の仮口径"},
        {"loop section that no pipe joins", 0, 100, 5,
         "管網 1 の区間 2 (A - B) には接続管路が有りません", 0},
    };
    for (const ErrorCase& ec : cases) {
        SCOPED_TRACE(ec.what);
        ScriptedConsole console;
        pna::Run run(console);
        Tables& d = run.tables;
        set_sizing_data(d, 1);
        d.control.case_name.dim(1);
        d.control.case_name(1) = "平常時";
        d.catalogue.prov_diam(1) = ec.prov_mm;
        d.catalogue.prov_gradient(1) = ec.prov_gradient;
        test::fill_loop_sections(
            d, {{1, 1, 1, "A", "B", 150, 0}, {1, 2, ec.sec, "A", "B", 1, ec.length}});
        try {
            set_provisional_diameters(run);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(ec.names), std::string::npos) << e.what();
        }
    }
    // A case without a section to size needs no sizing data; a given pipe of
    // length 0 is no concern of the sizing.
    ScriptedConsole console;
    pna::Run run(console);
    set_sizing_data(run.tables, 1);
    run.tables.catalogue.prov_gradient(1) = 0;
    test::fill_loop_sections(run.tables, {{1, 1, 1, "A", "B", 150, 0}});
    EXPECT_NO_THROW(set_provisional_diameters(run));
    EXPECT_NO_THROW(size_from_gradients(run));
    // A sized diameter of 0 (no head loss, no lower limit) is reported at the
    // section instead of failing later in the balancing.
    test::fill_loop_sections(run.tables, {{1, 1, 1, "A", "B", 1, 100}});
    run.tables.catalogue.prov_gradient(1) = 5;
    EXPECT_THROW(size_from_gradients(run), std::runtime_error);
}

}  // namespace
}  // namespace pna
