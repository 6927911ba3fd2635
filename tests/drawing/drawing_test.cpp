// The drawing of a run, end to end through the command line: a page per case
// and per open route of each case, every node's name and values on its case's
// page, every label clear on the examples, no crossing pipes in the layout
// written beside the data file; the grade profile of a route with a reducing
// valve against the route listing; and the refusals.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "drawing/layout.h"
#include "drawing/profile.h"
#include "drawing/qt/drawing_pages.h"
#include "drawing/value_classes.h"
#include "engine/driver.h"
#include "io/qt/gui_application.h"
#include "io/text.h"
#include "model/run.h"
#include "results/results_outputs.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/sample_projects.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

namespace fs = std::filesystem;

Results kept_results(const fs::path& data) {
    test::TempDir dir;
    test::ScriptedConsole console;
    Run run(console);
    test::prepare_run(run, dir.path(), data);
    run.keep_results = true;
    EXPECT_EQ(execute_run(run).reason, RunEnd::Reason::Normal) << data;
    return std::move(run.results);
}

// The drawing's input for a run's results: every node placed by the
// automatic layout, the water-supply least head 0.15 MPa = 15.296 m.
drawing::DrawingInput input_on(const Results& results, const drawing::Positions& at) {
    drawing::DrawingInput in;
    in.results = &results;
    in.positions = &at;
    in.min_head = 15.296;
    return in;
}

drawing::Positions laid_out(const Results& results) {
    return drawing::automatic_layout(layout_network(results));
}

using test::command_output;

int pdf_pages(const fs::path& pdf) {
    const std::string info = command_output("pdfinfo '" + pdf.string() + "'");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::string page_text(const fs::path& pdf, int page) {
    const std::string p = std::to_string(page);
    return command_output("pdftotext -layout -f " + p + " -l " + p + " '" + pdf.string() + "' -");
}

std::string fixed3(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

TEST(Drawing, APagePerCaseAndOpenRouteWithEveryNodeAndNoCrossingPipes) {
    const fs::path inputs[] = {
        test::example_data("water-supply"),
        test::example_data("agricultural"),
        test::example_data("sizing"),
        test::example_data("minimal"),
        test::fixture_file("route_with_valve.dat"),
    };
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        test::TempDir dir;
        fs::copy_file(input, dir / "PNA.DAT");
        const test::CliOutcome o = test::run_cli_in(dir.path(), {"--yes", "--drawing", "d.pdf"});
        ASSERT_EQ(o.status, 0) << o.out << o.err;
        // Every label found a place clear of labels, nodes and pipes.
        EXPECT_EQ(o.out.find("重なった注記"), std::string::npos) << o.out;

        const Results results = kept_results(input);
        std::vector<const CaseResults*> cases;
        int open_routes = 0;
        for (const CaseResults& c : results.cases) {
            cases.push_back(&c);
            for (const RouteResult& r : c.routes) open_routes += r.open;
        }
        std::sort(cases.begin(), cases.end(),
                  [](auto* a, auto* b) { return a->case_no < b->case_no; });
        // A network sheet per case, then per case the profile from the source to
        // the least favourable node and one per open route (no path of these
        // networks needs a second sheet).
        EXPECT_EQ(pdf_pages(dir / "d.pdf"), 2 * static_cast<int>(cases.size()) + open_routes);

        // The case's page names every node with its ground height and
        // effective head, and carries the title block.
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string text = page_text(dir / "d.pdf", static_cast<int>(i) + 1);
            EXPECT_NE(text.find(cases[i]->case_name), std::string::npos) << i;
            EXPECT_NE(text.find(results.project_name), std::string::npos) << i;
            for (const NodeResult& n : cases[i]->nodes) {
                EXPECT_NE(text.find(n.name), std::string::npos) << n.name;
                EXPECT_NE(text.find("地盤 " + fixed3(n.ground)), std::string::npos) << n.name;
                EXPECT_NE(text.find("有効 " + fixed3(n.effective)), std::string::npos) << n.name;
            }
        }

        // The layout written beside the data file: every node, no crossing pipes.
        const drawing::LayoutNetwork net = layout_network(results);
        const drawing::Positions at =
            drawing::parse_side_file(test::read_bytes(dir / "PNA.DAT.xy"), "xy");
        EXPECT_EQ(at.size(), net.nodes.size());
        EXPECT_EQ(drawing::count_crossings(net, at), 0);
    }
}

TEST(Drawing, TheProfileOfARouteDropsToTheValveSetting) {
    const fs::path input = test::fixture_file("route_with_valve.dat");
    const Results results = kept_results(input);
    const CaseResults* c = results.find_case(2);
    ASSERT_NE(c, nullptr);
    const RouteResult* route = nullptr;
    for (const RouteResult& r : c->routes)
        if (r.open) route = &r;
    ASSERT_NE(route, nullptr);
    const std::vector<drawing::ProfilePoint> pts = drawing::route_profile(*c, *route);
    // Route 3-5-6-7 (case 2 of the report): pipes of 200 m to 5, 150 m to the
    // valve at 6 and 100 m to 7; the point before the valve has the grade at 5
    // less the loss of pipe 5-6 (54.646 - 0.227 = 54.419), the valve brings
    // it to its setting 40.000 (= 54.646 - 14.646, the listing's device line).
    ASSERT_EQ(pts.size(), 5u);
    const double want_station[] = {0, 200, 350, 350, 450};
    const double want_grade[] = {54.915, 54.646, 54.419, 40.000, 39.958};
    const char* want_node[] = {"3", "5", "", "6", "7"};
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_DOUBLE_EQ(pts[i].station, want_station[i]) << i;
        EXPECT_NEAR(pts[i].grade, want_grade[i], 1e-9) << i;
        EXPECT_EQ(pts[i].node, want_node[i]) << i;
    }
    // Against the route listing's own numbers: the valve position's end grade
    // is the grade at 5 plus the device's change; the static level (ground +
    // static head) holds up to the valve and falls there with the grade.
    const RoutePosition& valve = route->positions[1];
    ASSERT_TRUE(valve.device);
    EXPECT_NEAR(pts[3].grade, valve.end.grade, 1e-9);
    EXPECT_NEAR(pts[1].grade + valve.device_change, valve.end.grade, 1e-9);
    EXPECT_NEAR(pts[2].static_level, 60.0, 1e-9);  // 8 + 52
    EXPECT_NEAR(pts[3].static_level, 40.0, 1e-9);  // 9 + 31
    EXPECT_NEAR(pts[2].ground, 9.0, 1e-9);

    // On the drawing: the profile page of case 2 names the valve and its setting.
    test::TempDir dir;
    fs::copy_file(input, dir / "PNA.DAT");
    // Without a runtime folder set (a bare terminal), Qt says nothing either.
    ::unsetenv("XDG_RUNTIME_DIR");
    const test::CliOutcome o = test::run_cli_in(dir.path(), {"--yes", "--drawing", "d.pdf"});
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.err.find("XDG_RUNTIME_DIR"), std::string::npos) << o.err;
    // Pages: network 1, network 2, then per case the least favourable node's
    // profile and the route's: case 2's route is page 6.
    const std::string text = page_text(dir / "d.pdf", 6);
    EXPECT_NE(text.find("動水勾配線図"), std::string::npos);
    EXPECT_NE(text.find("減圧弁 -14.646 m → 動水位 40.000 m"), std::string::npos) << text;
}

// The profile from the source to the least favourable node of the
// water-supply example's fire case runs the way the water comes, through the
// loops, and carries the node and pipe tables' numbers.
TEST(Drawing, TheLeastFavourableNodesProfileFollowsTheWater) {
    const Results results = kept_results(test::example_data("water-supply"));
    for (int case_no : {1, 2}) {
        SCOPED_TRACE(case_no);
        const CaseResults* c = results.find_case(case_no);
        ASSERT_NE(c, nullptr);
        std::map<std::string, const NodeResult*> node;
        const NodeResult* worst = nullptr;
        for (const NodeResult& n : c->nodes) {
            node[n.name] = &n;
            if (!n.source && (!worst || n.effective < worst->effective)) worst = &n;
        }
        ASSERT_NE(worst, nullptr);
        EXPECT_EQ(drawing::least_favourable_node(*c, 15.296), worst->name);
        const std::vector<std::string> path = drawing::supply_path(*c, worst->name);
        ASSERT_GE(path.size(), 2u);
        EXPECT_TRUE(node.at(path.front())->source);
        EXPECT_EQ(path.back(), worst->name);
        // Every pipe of the path carries water along it.
        for (size_t i = 1; i < path.size(); ++i) {
            bool along = false;
            for (const PipeResult& p : c->pipes)
                along = along || (p.from == path[i - 1] && p.to == path[i] && p.flow > 0) ||
                        (p.to == path[i - 1] && p.from == path[i] && p.flow < 0);
            EXPECT_TRUE(along) << path[i - 1] << " - " << path[i];
        }
        const std::vector<drawing::ProfilePoint> pts = drawing::path_profile(*c, path);
        double station = 0;
        for (const drawing::ProfilePoint& p : pts) {
            if (p.node.empty()) continue;  // a device's pipe side
            station += p.pipe ? p.length : 0;
            EXPECT_DOUBLE_EQ(p.station, station) << p.node;
            EXPECT_DOUBLE_EQ(p.grade, node.at(p.node)->grade) << p.node;
            EXPECT_DOUBLE_EQ(p.effective, node.at(p.node)->effective) << p.node;
        }
        if (case_no == 1) {
            // The first pipe, 1 to 2 (300 mm, 380 m): the grade falls from
            // 80.000 at the source by the pipe's loss of 1.320 m to 78.680.
            ASSERT_GE(pts.size(), 2u);
            EXPECT_EQ(pts[1].node, "2");
            EXPECT_DOUBLE_EQ(pts[1].station, 380);
            EXPECT_NEAR(pts[1].loss, 1.320, 1e-9);
            EXPECT_NEAR(pts[0].grade - pts[1].loss, pts[1].grade, 1e-9);
        }
    }
    // A path the user names runs the shortest way between the names given; a
    // name the network lacks is refused with its name.
    const CaseResults& c1 = *results.find_case(1);
    const std::vector<std::string> named = drawing::path_through(c1, {"1", "16"});
    EXPECT_EQ(named.front(), "1");
    EXPECT_EQ(named.back(), "16");
    try {
        drawing::path_through(c1, {"1", "99X"});
        ADD_FAILURE() << "an unknown node was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("99X"), std::string::npos) << e.what();
    }
}

bool line_hits_box(const drawing::SheetLine& l, const drawing::SheetBox& b) {
    // Clipped against the box (Liang-Barsky); a touch at the edge does not count.
    double t0 = 0, t1 = 1;
    const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {l.x1 - b.left, b.left + b.width - l.x1, l.y1 - b.top,
                        b.top + b.height - l.y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] <= 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t1 - t0 > 1e-6;
}

bool boxes_meet(const drawing::SheetBox& a, const drawing::SheetBox& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// The labels of the network sheets as painted: none over another label, a node,
// the source, a device or a pipe, and each beside what it names or joined to
// it by a leader line. Checked on the examples, from the painted rectangles.
TEST(Drawing, LabelsStandClearBesideWhatTheyName) {
    const auto app = qtgui::ensure_gui_application();
    for (const char* example : {"water-supply", "agricultural", "sizing"}) {
        SCOPED_TRACE(example);
        const Results results = kept_results(test::example_data(example));
        const drawing::Positions at = laid_out(results);
        const drawing::DrawingInput in = input_on(results, at);
        std::string bytes;
        const drawing::DrawingSummary summary =
            drawing::draw_results(in, drawing::DrawingFormat::Svg, bytes);
        EXPECT_EQ(summary.crowded_labels, 0);
        ASSERT_FALSE(summary.network_sheets.empty());
        int leaders = 0;
        for (const drawing::NetworkSheet& sheet : summary.network_sheets) {
            const auto& labels = sheet.labels;
            for (size_t i = 0; i < labels.size(); ++i) {
                const drawing::SheetBox& b = labels[i].box;
                for (size_t j = i + 1; j < labels.size(); ++j)
                    EXPECT_FALSE(boxes_meet(b, labels[j].box))
                        << "page " << sheet.page << " labels " << i << ", " << j;
                for (const drawing::SheetBox& s : sheet.symbols)
                    EXPECT_FALSE(boxes_meet(b, s)) << "page " << sheet.page << " label " << i;
                for (const drawing::SheetLine& l : sheet.pipes)
                    EXPECT_FALSE(line_hits_box(l, b)) << "page " << sheet.page << " label " << i;
                const double dx = std::max(
                    {b.left - labels[i].anchor_x, 0.0, labels[i].anchor_x - b.left - b.width});
                const double dy = std::max(
                    {b.top - labels[i].anchor_y, 0.0, labels[i].anchor_y - b.top - b.height});
                // Beside: within the source's half diagonal and the leader gap.
                if (!labels[i].leader) {
                    EXPECT_LE(std::hypot(dx, dy), 1.8 * std::sqrt(2.0) + 1.2)
                        << "page " << sheet.page << " label " << i;
                }
                leaders += labels[i].leader;
            }
        }
        std::printf("  %s: %zu network sheets, %d leader lines\n", example,
                    summary.network_sheets.size(), leaders);
    }
}

// The dense grid of the benchmarks (182 nodes, 337 pipes) at A3: the labels
// with no clear place go to the index of labels after the sheet, their node or
// pipe keeps the entry's number, and nothing on the sheet overlaps.
TEST(Drawing, ADenseSheetIndexesTheLabelsItHasNoRoomFor) {
    const auto app = qtgui::ensure_gui_application();
    test::TempDir dir;
    dir.write("PNA.DAT", test::data_file_text(test::grid_project(13, 14)));
    const Results results = kept_results(dir / "PNA.DAT");
    ASSERT_FALSE(results.cases.empty());
    const drawing::Positions at = laid_out(results);
    const drawing::DrawingInput in = input_on(results, at);
    std::string bytes;
    const drawing::DrawingSummary summary =
        drawing::draw_results(in, drawing::DrawingFormat::Svg, bytes);
    EXPECT_EQ(summary.crowded_labels, 0);
    ASSERT_EQ(summary.network_sheets.size(), results.cases.size());
    const drawing::NetworkSheet& sheet = summary.network_sheets[0];
    ASSERT_FALSE(sheet.index.empty());
    EXPECT_GE(summary.index_pages, 1);
    // The SVG is as high as every page, the index pages included.
    EXPECT_NE(bytes.find("viewBox=\"0 0 4200 " + std::to_string(2970 * summary.pages) + "\""),
              std::string::npos);
    EXPECT_EQ(summary.pages, summary.network_pages + summary.index_pages + summary.profile_pages);
    const auto& labels = sheet.labels;
    for (size_t i = 0; i < labels.size(); ++i) {
        const drawing::SheetBox& b = labels[i].box;
        for (size_t j = i + 1; j < labels.size(); ++j)
            ASSERT_FALSE(boxes_meet(b, labels[j].box)) << "labels " << i << ", " << j;
        for (const drawing::SheetBox& sym : sheet.symbols)
            ASSERT_FALSE(boxes_meet(b, sym)) << "label " << i;
        for (const drawing::SheetLine& l : sheet.pipes)
            ASSERT_FALSE(line_hits_box(l, b)) << "label " << i;
        // Near what it names: beside it, or joined by a leader of a few
        // centimetres at most (the farthest place tried is 22 mm off).
        const double dx =
            std::max({b.left - labels[i].anchor_x, 0.0, labels[i].anchor_x - b.left - b.width});
        const double dy =
            std::max({b.top - labels[i].anchor_y, 0.0, labels[i].anchor_y - b.top - b.height});
        EXPECT_LE(std::hypot(dx, dy), labels[i].leader ? 30.0 : 1.8 * std::sqrt(2.0) + 1.2)
            << "label " << i;
    }
    // Every node is named on the sheet or in the index with its values, and
    // each entry's number stands on the sheet once.
    std::set<std::string> said;
    for (const drawing::SheetLabel& l : labels) said.insert(l.lines.front());
    for (const drawing::IndexEntry& e : sheet.index) {
        EXPECT_EQ(said.count("※" + std::to_string(e.number)), 1u) << e.number;
        said.insert(e.lines.front());
    }
    for (const NodeResult& n : results.cases[0].nodes)
        EXPECT_EQ(said.count((n.source ? "配水池 " : "") + n.name), 1u) << n.name;
    std::printf("  %zu labels on the sheet, %zu in the index (%d page)\n",
                labels.size() - sheet.index.size(), sheet.index.size(), summary.index_pages);
}

// A map by value: each node in the colour of its effective head's class and
// each pipe in that of its velocity's, the classes in the legend (and in the
// DXF); the labels keep the colours of the check.
TEST(Drawing, MapsColouredByValueShowTheirClassesInTheLegend) {
    const auto app = qtgui::ensure_gui_application();
    const Results results = kept_results(test::example_data("water-supply"));
    const drawing::Positions at = laid_out(results);
    drawing::DrawingInput in = input_on(results, at);
    in.min_velocity = 0.3;
    in.max_velocity = 3.0;
    in.colouring = {drawing::NodeColouring::EffectiveHead, drawing::PipeColouring::Velocity};
    std::string bytes;
    const drawing::DrawingSummary summary =
        drawing::draw_results(in, drawing::DrawingFormat::Dxf, bytes);
    EXPECT_EQ(summary.crowded_labels, 0);
    for (const drawing::NetworkSheet& sheet : summary.network_sheets) {
        const CaseResults* c = nullptr;
        for (const CaseResults& r : results.cases)
            if (r.case_name == sheet.case_name) c = &r;
        ASSERT_NE(c, nullptr);
        std::vector<double> heads, velocities;
        for (const NodeResult& n : c->nodes)
            if (!n.source) heads.push_back(n.effective);
        for (const PipeResult& p : c->pipes) velocities.push_back(std::fabs(p.velocity));
        const auto node_classes =
            drawing::value_classes(drawing::ValueQuantity::EffectiveHead, heads);
        const auto pipe_classes =
            drawing::value_classes(drawing::ValueQuantity::Velocity, velocities);
        ASSERT_GE(node_classes.classes.size(), 2u) << sheet.case_name;
        // The marks of the nodes in node order (after the devices'), the
        // pipes in pipe order.
        std::vector<drawing::SheetMark> marks;
        for (const drawing::SheetMark& m : sheet.marks)
            if (m.kind == drawing::SheetMark::Kind::Node ||
                m.kind == drawing::SheetMark::Kind::Source)
                marks.push_back(m);
        ASSERT_EQ(marks.size(), c->nodes.size());
        size_t mark = 0;
        for (const NodeResult& n : c->nodes) {
            const drawing::SheetMark& m = marks[mark++];
            if (n.source) {
                EXPECT_EQ(m.kind, drawing::SheetMark::Kind::Source);
                continue;
            }
            const auto& k =
                node_classes.classes[static_cast<size_t>(node_classes.class_of(n.effective))];
            EXPECT_EQ(m.cad_colour, k.cad_colour) << n.name;
        }
        ASSERT_EQ(sheet.pipes.size(), c->pipes.size());
        for (size_t i = 0; i < c->pipes.size(); ++i) {
            const int k = pipe_classes.class_of(std::fabs(c->pipes[i].velocity));
            EXPECT_EQ(sheet.pipes[i].cad_colour,
                      pipe_classes.classes[static_cast<size_t>(k)].cad_colour);
        }
        // The legend: a heading each, then every class with its label.
        std::vector<std::string> keys;
        for (const drawing::SheetKey& k : sheet.keys) keys.push_back(k.text);
        std::vector<std::string> expected{
            "節点の色: 有効水頭の階級 (節点名の色は水圧照査: 赤 不足、紫 超過)"};
        for (const auto& k : node_classes.classes) expected.push_back(k.label);
        expected.push_back("管路の色: 流速の階級 (注記の色は流速 0.3〜3.0 m/s: 橙 範囲外)");
        for (const auto& k : pipe_classes.classes) expected.push_back(k.label);
        EXPECT_EQ(keys, expected) << sheet.case_name;
    }
    // The DXF carries the classes' colours (group 62) on the node circles,
    // and the legend's labels.
    const std::string circle = "CIRCLE\n  8\n" + utf8_to_cp932("節点") + "\n 62\n";
    for (const drawing::SheetMark& m : summary.network_sheets[0].marks)
        if (m.kind == drawing::SheetMark::Kind::Node) {
            EXPECT_NE(bytes.find(circle + std::to_string(m.cad_colour) + "\n"), std::string::npos)
                << m.cad_colour;
        }
    const std::string first = summary.network_sheets[0].keys[1].text;
    EXPECT_NE(bytes.find(utf8_to_cp932(first)), std::string::npos) << first;

    // Through the command line: the option reaches the drawing.
    test::TempDir dir;
    fs::copy_file(test::example_data("water-supply"), dir / "PNA.DAT");
    const test::CliOutcome o = test::run_cli_in(
        dir.path(), {"--yes", "--drawing", "d.pdf", "--drawing-colour", "head,gradient"});
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::string page = page_text(dir / "d.pdf", 1);
    EXPECT_NE(page.find("有効水頭の階級"), std::string::npos) << page;
    EXPECT_NE(page.find("動水勾配の階級"), std::string::npos) << page;
}

// The CAD drawing read back by a second reader (ezdxf): the five layers, a
// mark per node on the node layer in every case's sheet, and the Japanese
// texts intact through the file's code page.
TEST(Drawing, TheDxfReadsBackWithItsLayersNodesAndJapaneseTexts) {
    if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed (scripts/install-deps installs it)";
    const fs::path input = test::example_data("water-supply");
    test::TempDir dir;
    fs::copy_file(input, dir / "PNA.DAT");
    const test::CliOutcome o = test::run_cli_in(dir.path(), {"--yes", "--drawing", "図.dxf"});
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const Results results = kept_results(input);
    const std::string script =
        "import ezdxf, sys\n"
        "d = ezdxf.readfile(sys.argv[1])\n"
        "print('codepage', d.header.get('$DWGCODEPAGE'))\n"
        "print('layers', ' '.join(sorted(l.dxf.name for l in d.layers)))\n"
        "m = d.modelspace()\n"
        "print('nodes', len(m.query('CIRCLE[layer==\"節点\"]')) + "
        "len(m.query('POLYLINE LWPOLYLINE[layer==\"節点\"]')))\n"
        "print('pipes', len(m.query('LINE[layer==\"管路\"]')))\n"
        "texts = [t.dxf.text for t in m.query('TEXT')]\n"
        "print('source', sum(t.startswith('配水池 ') for t in texts))\n"
        "print('cases', sum(t.startswith('ケース名 ') for t in texts))\n";
    std::ofstream(dir / "read.py") << script;
    const std::string out = test::command_output("/usr/bin/python3 '" + (dir / "read.py").string() +
                                                 "' '" + (dir / "図.dxf").string() + "'");
    const size_t cases = results.cases.size();
    const size_t nodes = results.cases[0].nodes.size();
    const size_t pipes = results.cases[0].pipes.size();
    // Release 12, its texts in code page 932 (read back above as Japanese).
    const std::string bytes = test::read_bytes(dir / "図.dxf");
    EXPECT_NE(bytes.find("$ACADVER\n  1\nAC1009"), std::string::npos);
    EXPECT_NE(out.find("codepage ANSI_932"), std::string::npos) << out;
    // The reader adds its own "Defpoints".
    EXPECT_NE(out.find("図枠 機器 注記 管路 節点"), std::string::npos) << out;
    EXPECT_NE(out.find("nodes " + std::to_string(cases * nodes) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pipes " + std::to_string(cases * pipes) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("source " + std::to_string(cases) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cases " + std::to_string(cases) + "\n"), std::string::npos) << out;
}

TEST(Drawing, SvgHoldsEveryPageAndBadRequestsAreRefused) {
    const fs::path input = test::fixture_file("route_with_valve.dat");
    test::TempDir dir;
    fs::copy_file(input, dir / "PNA.DAT");
    ASSERT_EQ(test::run_cli_in(dir.path(), {"--yes", "--drawing", "d.SVG"}).status, 0);
    const std::string svg = test::read_bytes(dir / "d.SVG");
    // Six A3 pages one under the other, 0.1 mm a unit.
    EXPECT_NE(svg.find("viewBox=\"0 0 4200 17820\""), std::string::npos);
    EXPECT_NE(svg.find(">有効 31.000</text>"), std::string::npos);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string side_file;  // written before the run when not empty
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"not a drawing format",
         {"--drawing", "d.png"},
         "",
         64,
         ".pdf か .svg か .dxf にしてください"},
        {"no file", {"--drawing"}, "", 64, "--drawing には値を指定してください"},
        {"a profile of one node",
         {"--drawing", "d.pdf", "--profile", "3"},
         "",
         64,
         "--profile の 3 は 節点名,節点名,... (2 つ以上) にしてください"},
        {"a profile without a drawing",
         {"--yes", "--profile", "1,3"},
         "",
         64,
         "--profile は --drawing と一緒に指定してください"},
        {"a colouring without a drawing",
         {"--yes", "--drawing-colour", "head"},
         "",
         64,
         "--drawing-colour は --drawing と一緒に指定してください"},
        {"an unknown colouring",
         {"--yes", "--drawing", "d.pdf", "--drawing-colour", "velocity,gradient"},
         "",
         64,
         "--drawing-colour の velocity,gradient は check、head、velocity、gradient のどれか"},
        {"a profile through a node the network lacks",
         {"--yes", "--drawing", "d.pdf", "--profile", "3,99X"},
         "",
         1,
         "--profile の経路: 節点 99X は管網にありません"},
        {"a bad side file line",
         {"--yes", "--drawing", "d.pdf"},
         "node,x,y\n1,0,0\n2,x,0\n",
         1,
         "PNA.DAT.xy:3: x 座標 x は数値ではありません"},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        fs::copy_file(input, d / "PNA.DAT");
        if (!c.side_file.empty()) std::ofstream(d / "PNA.DAT.xy") << c.side_file;
        const test::CliOutcome o = test::run_cli_in(d.path(), c.args);
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_NE((o.out + o.err).find(c.message), std::string::npos) << c.what << "\n"
                                                                      << o.out << o.err;
        EXPECT_FALSE(fs::exists(d / "d.pdf")) << c.what;
    }
    // A side file made before the network grew ends no run: the new node is
    // warned about and drawn, and the status is the report's.
    test::TempDir d;
    fs::copy_file(input, d / "PNA.DAT");
    std::ofstream(d / "PNA.DAT.xy") << "1,0,0\n";
    const test::CliOutcome o =
        test::run_cli_in(d.path(), {"--yes", "--drawing", "d.pdf", "PNA.DAT"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("位置のない節点 2"), std::string::npos) << o.out;
    EXPECT_TRUE(fs::exists(d / "d.pdf"));
}

}  // namespace
}  // namespace pna
