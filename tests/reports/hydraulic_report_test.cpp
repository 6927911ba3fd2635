// The hydraulic report of a case: node and pipe tables, route listing, paging.
#include <gtest/gtest.h>

#include <cmath>

#include "design/heads.h"
#include "design/pressure_devices.h"
#include "io/text.h"
#include "reports/hydraulic_tables.h"
#include "reports/route_listing.h"
#include "support/golden.h"
#include "support/report_recorder.h"
#include "support/table_fill.h"

namespace pna {
namespace {

using test::ReportRun;

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

size_t count(const std::vector<std::string>& lines, const std::string& text) {
    size_t n = 0;
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

// The report stages of the case loop for one case of the final pass.
void write_report(Run& run) {
    write_hydraulic_tables(run);
    write_route_listing(run);
}

// A water-supply network with pipe types: closed loop 1 from the reservoir
// 配水池 (its last section runs against its record and its flow), route 2 of
// 13 sections from ロ with a reducing valve at D5, route 3 of 12 sections from
// D3 ending in two 50 mm pipes of 1250 m, route 4 of one section from E6.
// Node Z and section 30 are in no loop.
void build_network(Tables& d, int case_no) {
    std::string r2 = "ロ", r3 = "D3";
    for (int k = 1; k <= 13; ++k) r2 += " D" + std::to_string(k);
    for (int k = 1; k <= 12; ++k) r3 += " E" + std::to_string(k);
    test::fill_loop_routes(d, {{"配水池 イ ロ 配水池", 0}, {r2, 1}, {r3, 1}, {"E6 F1", 1}});
    d.loops.loop_dir(1, 3) = 1;
    test::fill_adjust_nodes(d, {{"D5", -35}});
    d.network.node_count = 30;
    d.loops.node_name(30) = "Z";
    d.network.node_gh.dim(30);
    for (int k = 1; k <= 29; ++k)
        d.network.node_gh(k) = static_cast<float>(5 + (k * 7) % 23) + 0.25f;
    d.network.node_gh(1) = 40.5f;
    d.network.section_count = 30;
    d.control.project_kind = 1;
    d.control.pipe_type_count = 2;
    d.control.project_name = "テスト浄水場配水管網";
    d.control.case_name(1) = "平常時";
    d.control.case_name(2) = "火災時 1";
    d.case_no = case_no;
    d.final_pass = 1;
    d.control.print_selection = 3;
    d.control.low_water_level = 62.5f;
    d.control.high_water_level = 66;
    const double scale = case_no == 2 ? 1.4 : 1.0;
    const double loop1_flow[] = {0.030, 0.012, -0.018};
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        for (int j = 1; j <= d.loops.secs(i); ++j) {
            float D;
            double Q;
            float len = static_cast<float>(100 + 10 * j + 50 * i);
            switch (i) {
                case 1:
                    D = j == 1 ? 0.3f : j == 2 ? 0.25f : 0.2f;
                    Q = loop1_flow[j - 1];
                    break;
                case 2:
                    D = j <= 6 ? 0.2f : 0.15f;
                    Q = 0.012 - 0.0007 * j;
                    break;
                case 3:
                    D = j <= 10 ? 0.1f : 0.05f;
                    Q = 0.004 - 0.0003 * j;
                    if (j > 10) len = 1250;
                    break;
                default:
                    D = 0.075f;
                    Q = 0.0008;
                    break;
            }
            Q *= scale;
            d.loops.loop_diam(i, j) = D;
            d.loops.loop_length(i, j) = len;
            d.case_state.loop_c(i, j) = 110;
            d.loops.loop_type_name(i, j) = D >= 0.075f ? "DCIP" : "VP";
            d.case_state.loop_flow(i, j) = Q;
            double h;
            if (D <= 0.055f) {  // small pipes as the balancing computes them
                double v = std::fabs(Q) / (0.7853975 * D * D);
                h = (0.0126 + (0.01739 - 0.1087 * D) / std::sqrt(v)) * (len / D) * v * v / 19.6;
            } else {
                h = 10.666 * std::pow(110.0, -1.85) * std::pow(D, -4.87) *
                    std::pow(std::fabs(Q), 1.85) * len;
            }
            d.case_state.loop_head_loss(i, j) = Q < 0 ? -h : h;
        }
    }
}

void run_case(Run& run) {
    assign_node_attributes(run);
    set_adjust_settings(run);
    walk_head_losses(run);
    walk_adjusted_grades(run);
    walk_static_levels(run);
    label_adjust_devices(run);
    compute_velocities(run);
    write_report(run);
}

// The whole report of two cases, reviewed line by line; "\f" marks a page eject.
TEST(HydraulicReport, TwoCasesMatchTheReviewedReport) {
    ReportRun rr(test::kFormFeed);
    for (int c : {2, 1}) {
        build_network(rr.run.tables, c);
        run_case(rr.run);
        EXPECT_EQ(rr.run.tables.report.report_rows, 0);
        EXPECT_EQ(rr.run.tables.report.route_page, 0);
    }
    const std::string got = joined(rr.lines);
    EXPECT_EQ(test::compare_golden(test::fixture_file("hydraulic_report_two_cases.txt"), got), "");
}

// Display columns: the fields stand at their columns whatever the width of the
// names before them on the line.
TEST(HydraulicReport, ColumnsAreDisplayColumns) {
    ReportRun rr(test::kFormFeed);
    build_network(rr.run.tables, 1);
    run_case(rr.run);
    const auto& lines = rr.lines;
    auto column_of = [](const std::string& line, const std::string& text) {
        return display_width(line.substr(0, line.find(text))) + 1;
    };
    // Node table: the source row starts at column 10 with its full-width name.
    auto src = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind(std::string(9, ' ') + "配水池", 0) == 0;
    });
    ASSERT_NE(src, lines.end());
    // Route listing: the title and node lines of the typed layout.
    auto title = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("管網 = NO1") != std::string::npos;
    });
    ASSERT_NE(title, lines.end());
    EXPECT_EQ(column_of(*title, "  管網"), 5u);
    // The first node line after the title: grade field from column 90 (86 + 4).
    const std::string& node = *(title + 1);
    EXPECT_EQ(display_width(node), 86u + 4 + 9 + 2 + 9 + 2 + 8 + 2 + 8 - 1);
    // The first pipe line, 配水池 to イ: the names are padded to 5 display
    // columns; 配水池 takes 6 (one past its field, as a long half-width name
    // would) and is followed by one blank so that it does not run into イ,
    // which takes 2 and 3 blanks: its fields end 2 columns further right than
    // with half-width names of up to 4 characters.
    const std::string& pipe = *(title + 2);
    EXPECT_EQ(column_of(pipe, "配水池"), 7u);
    EXPECT_EQ(column_of(pipe, "イ"), 14u);
    EXPECT_EQ(display_width(pipe), 4u + 2 + 6 + 1 + 5 + 2 + 5 + 1 + 5 + 1 + 5 + 1 + 5 + 1 + 9 + 1 +
                                       7 + 1 + 8 + 1 + 8 + 1 + 8);
    // The next pipe line, イ to ロ: both names fit, so its fields stand where
    // those of half-width names do.
    const std::string& next = *(title + 4);
    EXPECT_EQ(column_of(next, "ロ"), 12u);
    EXPECT_EQ(display_width(next), 4u + 2 + 5 + 5 + 2 + 5 + 1 + 5 + 1 + 5 + 1 + 5 + 1 + 9 + 1 + 7 +
                                       1 + 8 + 1 + 8 + 1 + 8);
    // The heading's page number stands at column 128.
    auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("P1") != std::string::npos;
    });
    ASSERT_NE(heading, lines.end());
    EXPECT_EQ(column_of(*heading, "P1"), 128u);
}

TEST(HydraulicReport, PrintSelectionPicksTheTables) {
    struct Case {
        int selection, final_pass;
        bool node, pipe, route;
    };
    const Case cases[] = {
        {1, 1, true, true, false},   {2, 1, false, false, true},  {4, 1, true, false, true},
        {5, 1, false, false, false}, {3, 1, true, true, true},    {0, 1, true, true, true},
        {7, 1, true, true, true},    {3, 0, false, false, false},  // sizing pass: nothing
    };
    for (const Case& c : cases) {
        ReportRun rr(test::kFormFeed);
        build_network(rr.run.tables, 1);
        rr.run.tables.control.print_selection = c.selection;
        rr.run.tables.final_pass = c.final_pass;
        run_case(rr.run);
        const auto& lines = rr.lines;
        SCOPED_TRACE("selection " + std::to_string(c.selection) + " pass " +
                     std::to_string(c.final_pass));
        EXPECT_EQ(count(lines, "［節 点 デ - タ］") > 0, c.node);
        EXPECT_EQ(count(lines, "［管 路 デ - タ］") > 0, c.pipe);
        EXPECT_EQ(count(lines, "管網 = NO") > 0, c.route);
        if (!c.node && !c.pipe && !c.route) {
            EXPECT_TRUE(lines.empty());
        }
    }
}

// Node table paging: 30 entries a page, a node with no row still counts, and
// a table whose last entry fills its page is ejected once.
TEST(HydraulicReport, NodeTablePagesOfThirtyEntries) {
    struct Case {
        int nodes;
        size_t headings, ejects;
    };
    const Case cases[] = {{29, 1, 1}, {30, 1, 1}, {31, 2, 2}, {60, 2, 2}, {61, 3, 3}};
    for (const Case& c : cases) {
        ReportRun rr(test::kFormFeed);
        Tables& d = rr.run.tables;
        test::fill_loop_routes(d, {{"S A", 1}});
        d.network.node_count = static_cast<float>(c.nodes);
        d.network.node_gh.dim(c.nodes);
        for (int k = 3; k <= c.nodes; ++k)
            d.loops.node_name(k) = "N" + std::to_string(k);  // no rows
        d.control.print_selection = 4;
        d.final_pass = 1;
        assign_node_attributes(rr.run);
        walk_head_losses(rr.run);
        walk_static_levels(rr.run);
        write_hydraulic_tables(rr.run);
        const auto& lines = rr.lines;
        SCOPED_TRACE(c.nodes);
        EXPECT_EQ(count(lines, "［節 点 デ - タ］"), c.headings);
        EXPECT_EQ(count(lines, "\f"), c.ejects);
        EXPECT_EQ(lines.back(), "\f");
        EXPECT_EQ(count(lines, "     S   "), 1u);  // only S and A have rows
        EXPECT_EQ(count(lines, "     A   "), 1u);
        EXPECT_EQ(d.report.report_rows, 0);
    }
}

// The untyped layout (water supply without pipe types) and the small-pipe
// variants of both layouts.
TEST(RouteListing, LayoutsAndSmallPipes) {
    struct Case {
        int kind, types;
        float diam;
        const char* pipe_line;
        const char* node_line;
    };
    const Case cases[] = {
        // untyped, 50 mm water pipe: "##,##0" fields, C blank, pipe line at column 6,
        // node line at column 82 + 9 blanks; flow -1.5 L/s, loss and its sum -5
        {1, 0, 0.05f,
         "      S    A          50  1,250           -1.500    0.764     4.000    -5.000    -5.000",
         "                                                                                         "
         "    55.000      3.000    17.000    52.000"},
        // typed, agricultural 50 mm: "####0" fields and C, at column 5; node line 86 + 4
        {2, 1, 0.05f,
         "      S    A      PVC      50  1250   110    -1.500   0.764    4.000   -5.000   -5.000",
         "                                                                                         "
         "   55.000      3.000    17.000    52.000"},
        // typed, water supply 50 mm: "#,##0" fields, C blank
        {1, 1, 0.05f,
         "      S    A      PVC      50 1,250          -1.500   0.764    4.000   -5.000   -5.000",
         "                                                                                         "
         "   55.000      3.000    17.000    52.000"},
    };
    for (const Case& c : cases) {
        ReportRun rr(test::kFormFeed);
        Tables& d = rr.run.tables;
        test::fill_loop_routes(d, {{"S A", 1}});
        d.control.project_kind = c.kind;
        d.control.pipe_type_count = c.types;
        d.final_pass = 1;
        d.control.print_selection = 2;
        d.control.low_water_level = 50;
        d.control.high_water_level = 20;
        d.network.node_gh(2) = 3;  // A
        d.loops.loop_diam(1, 1) = c.diam;
        d.loops.loop_length(1, 1) = 1250;
        d.case_state.loop_c(1, 1) = 110;
        d.loops.loop_type_name(1, 1) = "PVC";
        d.case_state.loop_flow(1, 1) = -0.0015;
        d.case_state.loop_head_loss(1, 1) = -5;
        assign_node_attributes(rr.run);
        walk_head_losses(rr.run);  // loss -5 at A: grade 50 + 5 = 55, effective 52
        walk_static_levels(rr.run);
        d.case_state.sec_velocity(1, 1) = 0.764f;
        d.case_state.sec_gradient(1, 1) = -0.004f;  // printed as a magnitude
        write_route_listing(rr.run);
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " types " + std::to_string(c.types));
        const auto& lines = rr.lines;
        auto title = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("管網 = NO1") != std::string::npos;
        });
        ASSERT_NE(title, lines.end());
        EXPECT_EQ(*(title + 2), c.pipe_line);
        EXPECT_EQ(*(title + 3), c.node_line);
    }
}

TEST(RouteListing, LongProjectNamePutsThePageNumberOnTheNextLine) {
    ReportRun rr(test::kFormFeed);
    Tables& d = rr.run.tables;
    test::fill_loop_routes(d, {{"S A", 1}});
    d.control.project_name = std::string(40, 'X');  // title 88 columns + 40: past column 128
    assign_node_attributes(rr.run);
    write_route_listing(rr.run);
    const auto& lines = rr.lines;
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[5].substr(lines[5].size() - 40), d.control.project_name);
    EXPECT_EQ(lines[6], std::string(127, ' ') + "P1");
}

}  // namespace
}  // namespace pna
