// INP networks into data files and back: the imported file passes the checker
// with its loops run the same way round, pipes and demands survive the trip,
// and networks a data file cannot hold are refused with the reason.
#include "prep/inp/inp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "prep/check/checker.h"
#include "prep/check/quiet_read.h"
#include "prep/inp/exporter.h"
#include "prep/inp/importer.h"
#include "support/files.h"
#include "support/golden.h"

namespace pna::prep {
namespace {

// Two loops sharing pipe J2-J5, a main from the reservoir, one pipe of C 130.
const char* kTwoLoops = R"([TITLE]
Two loops
[JUNCTIONS]
J1 30 0
J2 28 5
J3 27 4
J4 26 6
J5 25 3
J6 24 2
[RESERVOIRS]
R1 60
[PIPES]
P0 R1 J1 500 300 110
P1 J1 J2 300 200 110
P2 J2 J3 300 150 110
P3 J1 J4 300 200 110
P4 J4 J5 300 150 110
P5 J2 J5 300 150 110
P6 J3 J6 300 100 130
P7 J5 J6 300 100 110
[COORDINATES]
R1 -100 0
J1 0 0
J2 100 0
J3 200 0
J4 0 -100
J5 100 -100
J6 200 -100
[OPTIONS]
Units LPS
[END]
)";

// A 3 x 3 grid fed at a corner: its centre has four pipes.
std::string grid(bool with_coordinates) {
    std::string s = "[JUNCTIONS]\n";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s += "N" + std::to_string(r) + std::to_string(c) + " 10 1.5\n";
    s += "[RESERVOIRS]\nSRC 50\n[PIPES]\nM SRC N00 100 250 110\n";
    int k = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const std::string a = "N" + std::to_string(r) + std::to_string(c);
            if (c < 2)
                s += "P" + std::to_string(++k) + " " + a + " N" + std::to_string(r) +
                     std::to_string(c + 1) + " 200 150 110\n";
            if (r < 2)
                s += "P" + std::to_string(++k) + " " + a + " N" + std::to_string(r + 1) +
                     std::to_string(c) + " 200 150 110\n";
        }
    if (with_coordinates) {
        s += "[COORDINATES]\nSRC -100 0\n";
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                s += "N" + std::to_string(r) + std::to_string(c) + " " + std::to_string(c * 100) +
                     " " + std::to_string(-r * 100) + "\n";
    }
    return s + "[OPTIONS]\nUNITS LPS\n";
}

// A loop with trees hanging off it and off the main, in gallons per minute
// and feet (the format's default units).
const char* kTreeWithLoop = R"([JUNCTIONS]
A 100 10
B 100 20
C 100 20
D 100 20
T1 100 5
T2 100 5
T3 100 5
[RESERVOIRS]
R 200
[PIPES]
1 R A 1000 12 110
2 A B 500 8 110
3 B C 500 8 110
4 C D 500 8 110
5 D B 500 8 110
6 C T1 300 6 110
7 T1 T2 300 6 110
8 A T3 300 6 110
)";

struct Section {
    std::string from, to;
    bool operator<(const Section& o) const { return std::tie(from, to) < std::tie(o.from, o.to); }
};

// The loop list of an imported file, as (loop, from, to) sections.
struct Loops {
    int closed = 0, open = 0;
    std::map<std::pair<std::string, std::string>, int> runs;  // directed section -> times run
};

Loops loops_of(const QuietRead& r) {
    const Tables& d = r.run->tables;
    Loops l;
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        (d.loops.open_route(i) == 1 ? l.open : l.closed) += 1;
        for (int k = 1; k <= d.loops.secs(i); ++k)
            l.runs[{d.loops.loop_from(i, k), d.loops.loop_to(i, k)}] += 1;
    }
    return l;
}

std::string listing(const std::vector<Problem>& ps) {
    std::string s;
    for (const auto& p : ps) s += std::to_string(p.line) + ": " + p.text + "\n";
    return s;
}

TEST(ImportInp, NetworksBecomeCheckedDataFiles) {
    struct Case {
        const char* what;
        std::string inp;
        int closed, open;  // loops and routes expected
    };
    const std::vector<Case> cases = {
        {"two loops with coordinates", kTwoLoops, 2, 1},
        {"grid with coordinates", grid(true), 4, 1},
        {"grid without coordinates (computed embedding)", grid(false), 4, 1},
        {"tree with a loop, US units", kTreeWithLoop, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Imported im = import_inp(parse_inp(c.inp), false);
        const QuietRead r = read_quietly_text(im.data_text);
        ASSERT_TRUE(r.complete) << r.error;
        const auto ps = check_data(r);
        EXPECT_TRUE(ps.empty()) << listing(ps);
        const Loops l = loops_of(r);
        EXPECT_EQ(l.closed, c.closed);
        EXPECT_EQ(l.open, c.open);
        // Every pipe lies on exactly one closed loop run one way or on two run
        // opposite ways, or on one route.
        for (const auto& [sec, times] : l.runs) {
            EXPECT_EQ(times, 1) << sec.first << "-" << sec.second;
            EXPECT_EQ(l.runs.count({sec.second, sec.first}) && times > 1, false);
        }
        EXPECT_EQ(r.run->tables.network.link_node(1), c.inp.find("SRC") != std::string::npos ? "SRC"
                                                      : c.inp.find("R1") != std::string::npos
                                                          ? "R1"
                                                          : "R");
    }
}

TEST(ImportInp, WaterSupplyKeepsHeadLossAtC110AndUnitsConvert) {
    const Imported im = import_inp(parse_inp(kTwoLoops), false);
    const QuietRead r = read_quietly_text(im.data_text);
    const Tables& d = r.run->tables;
    std::map<std::string, float> diam;
    for (int i = 1; i <= d.network.nodes(); ++i)
        for (int j = 1; j <= ix(d.network.link_out_count(i)); ++j)
            diam[d.network.link_node(i) + "-" + d.network.link_succ(i, j)] =
                d.network.link_diam(i, j);
    // Same Hazen-Williams loss at C 110: D' = D (C / 110)^(1.85 / 4.87);
    // 100 x (130 / 110)^0.379877 = 100 x exp(0.379877 x 0.167054) = 106.55,
    // written to 0.1 mm: 106.6.
    EXPECT_FLOAT_EQ(diam["J3-J6"], 106.6f);
    EXPECT_FLOAT_EQ(diam["J5-J6"], 100.0f);
    ASSERT_EQ(im.warnings.size(), 1u);
    EXPECT_NE(im.warnings[0].find("P6"), std::string::npos);
    EXPECT_EQ(d.control.high_water_level, 60.0f);
    EXPECT_EQ(d.control.low_water_level, 60.0f);

    // GPM and feet: 10 gpm = 0.630902 L/s, 8 in = 203.2 mm, 500 ft = 152.4 m.
    const QuietRead t = read_quietly_text(import_inp(parse_inp(kTreeWithLoop), false).data_text);
    const Tables& e = t.run->tables;
    EXPECT_NEAR(e.network.node_case_flow(2, 1), 0.630902, 1e-5);  // A, the record after R
    EXPECT_EQ(e.network.link_node(2), "A");
    EXPECT_NEAR(e.network.link_diam(2, 1), 203.2, 1e-4);
    EXPECT_NEAR(e.network.link_length(2, 1), 152.4, 1e-4);
}

TEST(ImportInp, AgriculturalProjectCarriesCAsPipeTypes) {
    const Imported im = import_inp(parse_inp(kTwoLoops), true);
    EXPECT_TRUE(im.warnings.empty());
    const QuietRead r = read_quietly_text(im.data_text);
    ASSERT_TRUE(r.complete) << r.error;
    EXPECT_TRUE(check_data(r).empty());
    const Tables& d = r.run->tables;
    EXPECT_EQ(d.control.project_kind, 2);
    ASSERT_EQ(d.control.pipe_type_count, 2);
    EXPECT_EQ(d.catalogue.type_c(1), 110.0f);
    EXPECT_EQ(d.catalogue.type_c(2), 130.0f);
    EXPECT_EQ(d.control.case_count, 1);  // the ordinary period only
    bool found = false;
    for (int i = 1; i <= d.network.nodes(); ++i)
        if (d.network.link_node(i) == "J3") {
            EXPECT_EQ(d.network.link_diam(i, 1), 100.0f);
            EXPECT_EQ(d.network.link_type(i, 1), 2.0f);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(ImportInp, NetworksTheFileCannotHoldAreRefusedWithTheReason) {
    const std::string base =
        "[JUNCTIONS]\nA 0 1\nB 0 1\nC 0 1\n[RESERVOIRS]\nR 10\n[OPTIONS]\nUNITS LPS\n";
    const std::string tree = "[PIPES]\n1 R A 10 100 110\n2 A B 10 100 110\n3 B C 10 100 110\n";
    // K3,3 (R, B, C' against A, X, Y): not planar.
    const std::string k33 =
        "[JUNCTIONS]\nA 0 1\nX 0 1\nY 0 1\nB 0 1\nC 0 1\n[RESERVOIRS]\nR 10\n[PIPES]\n"
        "1 R A 1 100 110\n2 R X 1 100 110\n3 R Y 1 100 110\n4 B A 1 100 110\n5 B X 1 100 110\n"
        "6 B Y 1 100 110\n7 C A 1 100 110\n8 C X 1 100 110\n9 C Y 1 100 110\n[OPTIONS]\nUNITS "
        "LPS\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {base + tree + "[PUMPS]\nPU1 A B HEAD 1\n", "ポンプ"},
        {base + tree + "[VALVES]\nV1 B C 100 PRV 30 0\n", "弁"},
        {base + tree + "[TANKS]\nT1 5 1 0 2 10 0\n", "水槽"},
        {base + tree + "[RESERVOIRS]\nR2 12\n", "水源 (RESERVOIR) は一つ"},
        {base + tree + "4 A B 12 80 110\n", "並列の管路"},
        {base + "[PIPES]\n1 R A 10 100 110\n2 A B 10 100 110\n3 B C 10 100 110 0 Closed\n",
         "閉じています"},
        {base + "[PIPES]\n1 R A 10 100 110\n2 A B 10 100 110\n", "C は水源につながっていません"},
        {"[JUNCTIONS]\nE 0 1\n[RESERVOIRS]\nR 10\n[PIPES]\n1 R E 1 100 110\n", "節点名 E"},
        {k33, "平面グラフではありません"},
        {base + tree + "[OPTIONS]\nHEADLOSS D-W\n", "D-W"},
        {"[RESERVOIRS]\nR 10\n", "管路がありません"},
        // Pipe values are named with the INP pipe's ID and the value, never a
        // line of the data file that was not written.
        {base + "[PIPES]\n1 R A 10 100 110\n2 A B 10 5 110\n3 B C 10 100 110\n",
         "管路 2 の口径 5 mm は 13 mm より小さく"},
        {base + "[PIPES]\n1 R A 10 100 110\n2 A B 10 0 110\n3 B C 10 100 110\n",
         "管路 2 の口径 0 mm は正の値ではありません"},
        {base + "[PIPES]\n1 R A 10 100 110\n2 A B 0 100 110\n3 B C 10 100 110\n",
         "管路 2 の延長 0 m は正の値ではありません"},
        // 14 mm at C 20 is 14 x (20 / 110)^(1.85 / 4.87) = 14 x 0.5228 = 7.3 mm at C 110.
        {base + "[PIPES]\n1 R A 10 100 110\n2 A B 10 14 20\n3 B C 10 100 110\n",
         "管路 2 の C 20 の口径 14 mm は、C 110 で同じ損失水頭になる口径 7.3 mm"},
    };
    for (const auto& [inp, says] : cases) {
        try {
            import_inp(parse_inp(inp), false);
            ADD_FAILURE() << "accepted; expected a refusal saying " << says;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("行目"), std::string::npos) << e.what();
        }
    }
    // A junction with five pipes has no accumulation rule however they run.
    std::string star = "[JUNCTIONS]\nH 0 0\n";
    std::string pipes = "[PIPES]\n0 R H 1 100 110\n";
    for (int k = 1; k <= 4; ++k) {
        star += "L" + std::to_string(k) + " 0 1\n";
        pipes += std::to_string(k) + " H L" + std::to_string(k) + " 1 100 110\n";
    }
    try {
        import_inp(parse_inp(star + "[RESERVOIRS]\nR 10\n" + pipes), false);
        ADD_FAILURE() << "five pipes at H accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("H に管路が 5 本"), std::string::npos) << e.what();
    }
}

TEST(ImportInp, TitleStaysTextAndTinyDemandsAreWarned) {
    // The title heads the file, where a field "*" would end the header, and
    // names the project, where a quote would open a quoted field.
    const std::string inp =
        "[TITLE]\nZone A, *, \"rev\" 2\n[JUNCTIONS]\nA 0 0.05\nB 0 0.05\n[RESERVOIRS]\nR 10\n"
        "[PIPES]\n1 R A 100 100 110\n2 A B 100 100 110\n[OPTIONS]\nUNITS LPS\n";
    const Imported im = import_inp(parse_inp(inp), false);
    const QuietRead r = read_quietly_text(im.data_text);
    ASSERT_TRUE(r.complete) << r.error;
    EXPECT_EQ(r.run->tables.control.project_name, "Zone A, *, rev 2");
    EXPECT_EQ(r.run->tables.control.project_kind, 1);
    // 0.05 + 0.05 = 0.1 L/s: the accumulation starts the source at 0.1 L/s
    // and stops 0.01 L/s short of the total, so it never runs and every flow
    // would print 0.
    ASSERT_EQ(im.warnings.size(), 1u);
    EXPECT_NE(im.warnings[0].find("0.11 L/s 以下"), std::string::npos) << im.warnings[0];
    std::string more = inp;
    more.replace(more.find("B 0 0.05"), 8, "B 0 0.07");  // 0.12 L/s is carried
    EXPECT_TRUE(import_inp(parse_inp(more), false).warnings.empty());
}

// The pipes of a read data file as (from, to, diameter, length), node names
// mapped through `rename`.
std::multiset<std::tuple<std::string, std::string, float, float>> pipes_of(const Tables& d) {
    std::multiset<std::tuple<std::string, std::string, float, float>> s;
    for (int i = 1; i <= d.network.nodes(); ++i)
        for (int j = 1; j <= ix(d.network.link_out_count(i)); ++j) {
            std::string a = d.network.link_node(i), b = d.network.link_succ(i, j);
            if (b < a) std::swap(a, b);
            s.insert({a, b, d.network.link_diam(i, j), d.network.link_length(i, j)});
        }
    return s;
}

TEST(ExportInp, ExampleParsesBackToTheSamePipesAndDemands) {
    const QuietRead r = read_quietly_file(test::example_data("minimal"));
    ASSERT_TRUE(r.complete);
    const Exported ex = export_inp(r);
    EXPECT_TRUE(ex.not_exported.empty());
    const InpNetwork net = parse_inp(ex.inp_text);
    ASSERT_EQ(net.reservoirs.size(), 1u);
    EXPECT_EQ(net.reservoirs[0].first, "1");
    EXPECT_EQ(net.reservoirs[0].second, 45.0);  // the low water level
    std::map<std::string, double> demand;
    for (const auto& j : net.junctions) demand[j.id] = j.demand;
    EXPECT_EQ(demand, (std::map<std::string, double>{{"2", 1.5}, {"3", 2}, {"4", 1}}));

    const QuietRead back = read_quietly_text(import_inp(net, false).data_text);
    ASSERT_TRUE(back.complete);
    EXPECT_EQ(pipes_of(back.run->tables), pipes_of(r.run->tables));
    EXPECT_TRUE(check_data(back).empty());
}

TEST(ExportInp, ComputedDemandsDevicesAndTypes) {
    const QuietRead ws = read_quietly_file(test::example_data("water-supply"));
    ASSERT_TRUE(ws.complete);
    const Exported ex = export_inp(ws);
    const InpNetwork net = parse_inp(ex.inp_text);
    std::map<std::string, double> demand;
    for (const auto& j : net.junctions) demand[j.id] = j.demand;
    // Node 2: (350 + 40) persons x 350 L / 1000 = 136.5 m3/day; / 86.4 = 1.579861 L/s.
    EXPECT_NEAR(demand["2"], 1.579861, 1e-5);
    // Node 8 adds its school: 600 x 60 L / 1000 = 36 m3/day;
    // ((480 + 60) x 0.35 + 36) / 86.4 = 225 / 86.4 = 2.604167 L/s.
    EXPECT_NEAR(demand["8"], 2.604167, 1e-5);
    // The reducing valve of node 30 (grade 45 m, ground 8 m) is a PRV holding
    // 37 m of pressure on the pipe from 22; the booster pump is not exported.
    ASSERT_EQ(net.valves.size(), 1u);
    EXPECT_NE(ex.inp_text.find("V1\t30_PRV\t30\t100\tPRV\t37\t0"), std::string::npos)
        << ex.inp_text;
    bool pump_listed = false;
    for (const auto& w : ex.not_exported)
        pump_listed |= w.find("ブースタポンプ (節点 27") != std::string::npos;
    EXPECT_TRUE(pump_listed);

    // Agricultural C by pipe type: PVC of 175 mm and more takes 150, DCIP 130.
    const QuietRead ag = read_quietly_file(test::example_data("agricultural"));
    ASSERT_TRUE(ag.complete);
    const InpNetwork an = parse_inp(export_inp(ag).inp_text);
    std::map<std::pair<std::string, std::string>, double> c;
    for (const auto& p : an.pipes) c[{p.from, p.to}] = p.roughness;
    EXPECT_EQ((c[{"TANK", "J1"}]), 130);  // type 2, DCIP, 300 mm
    EXPECT_EQ((c[{"J1", "J2"}]), 130);    // 250 mm: the PVC band ends there, so DCIP
    EXPECT_EQ((c[{"J2", "J3"}]), 150);    // PVC by band, 200 mm
    EXPECT_EQ((c[{"J13", "J15"}]), 150);  // type 1 (PVC), 75 mm
}

}  // namespace
}  // namespace pna::prep

namespace pna::prep {
namespace {

std::string prep_fixture(const std::string& name) {
    return test::read_bytes(test::fixture_file("prep") / name);
}

// A design network whose diameters are all placeholders (0.0001) becomes a
// project that sizes them: every pipe written with the sizing mark 1 mm, the
// sizing data written and told, and the warnings of one kind told as one line.
TEST(ImportInp, PlaceholderDiametersBecomeASizingProject) {
    SizingChoice sizing;
    sizing.sizes_mm = {100, 150, 200};
    sizing.provisional_mm = 150;
    sizing.gradient_permille = 4;
    const Imported im =
        import_inp(parse_inp(prep_fixture("two_loop_placeholders.inp")), false, sizing);
    const QuietRead r = read_quietly_text(im.data_text);
    ASSERT_TRUE(r.complete) << r.error;
    const Tables& d = r.run->tables;
    EXPECT_EQ(d.control.sizing_flag, 1);
    EXPECT_EQ(d.control.sizing_min_diam, 0.1f);  // the smallest nominal size, in metres once read
    EXPECT_EQ(d.control.min_diam, 0.1f);
    ASSERT_EQ(d.control.size_count, 3);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(d.catalogue.size_diam(s), static_cast<float>(sizing.sizes_mm[s - 1]));
        // Each band runs from the size below up to (not with) its own size.
        EXPECT_EQ(d.catalogue.size_band_min(s),
                  s == 1 ? 0.0f : static_cast<float>(sizing.sizes_mm[s - 2]));
        EXPECT_EQ(d.catalogue.size_band_max(s), static_cast<float>(sizing.sizes_mm[s - 1]));
    }
    EXPECT_EQ(d.catalogue.prov_diam(1), 150.0f);
    EXPECT_EQ(d.catalogue.prov_gradient(1), 4.0f);
    int pipes = 0;
    for (int i = 1; i <= d.network.nodes(); ++i)
        for (int j = 1; j <= ix(d.network.link_out_count(i)); ++j, ++pipes)
            EXPECT_EQ(d.network.link_diam(i, j), 1.0f);
    EXPECT_EQ(pipes, 8);
    EXPECT_NE(im.sizing_note.find("8 本"), std::string::npos) << im.sizing_note;
    EXPECT_NE(im.sizing_note.find("仮口径 150 mm、仮動水勾配 4 ‰、口径表 100, 150, 200 mm"),
              std::string::npos)
        << im.sizing_note;

    // Eight placeholders of C 130: two kinds, eight of each.
    const auto brief = warning_lines(im, false);
    ASSERT_EQ(brief.size(), 2u) << ::testing::PrintToString(brief);
    EXPECT_NE(brief[0].find("計算で口径を決める管路が 8 本あります (--verbose で一覧)"),
              std::string::npos)
        << brief[0];
    EXPECT_NE(brief[1].find("水道なので C 110 として口径を決める管路が 8 本あります"),
              std::string::npos)
        << brief[1];
    const auto every = warning_lines(im, true);
    ASSERT_EQ(every.size(), 16u);
    EXPECT_EQ(every[0], "管路 1 の口径 0.0001 mm は仮の値とみなし、計算で口径を決めます");

    // Sizes whose trip to metres and back in 32-bit floats the cost statement
    // could not match are written 0.1 mm off, and the note tells them as written.
    sizing.sizes_mm = {254, 508};
    const Imported inch =
        import_inp(parse_inp(prep_fixture("two_loop_placeholders.inp")), false, sizing);
    EXPECT_NE(inch.sizing_note.find("口径表 253.9, 507.9 mm"), std::string::npos)
        << inch.sizing_note;

    // A sizing choice that cannot be used is refused before anything is written.
    sizing.sizes_mm = {150, 100};
    EXPECT_THROW(import_inp(parse_inp(prep_fixture("two_loop_placeholders.inp")), false, sizing),
                 std::runtime_error);
}

// A warning of a kind that occurs once is told as it is, as is one without a
// kind (a note the INP reader made).
TEST(ImportInp, WarningsOfOneKindAreCounted) {
    Imported im;
    im.warnings = {"注記", "管路 1 の局部損失係数は使いません", "管路 2 の局部損失係数は使いません",
                   "管路 3: C 100 の口径"};
    im.warning_kinds = {"", "局部損失係数を使わない管路", "局部損失係数を使わない管路",
                        "C 110 で同じ損失水頭になる口径に換えた管路"};
    EXPECT_EQ(warning_lines(im, false),
              (std::vector<std::string>{
                  "注記", "局部損失係数を使わない管路が 2 本あります (--verbose で一覧)",
                  "管路 3: C 100 の口径"}));
    EXPECT_EQ(warning_lines(im, true), im.warnings);
}

}  // namespace
}  // namespace pna::prep
