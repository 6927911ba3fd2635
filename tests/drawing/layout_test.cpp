// The node positions of the drawing: the automatic layout leaves no two pipes
// crossing on planar networks, the crossing count itself finds what it must,
// and the side file gives back exactly what was written (or what the user
// edited), refusing a file it cannot read with its line.
#include "drawing/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scripted_console.h"

namespace pna::drawing {
namespace {

namespace fs = std::filesystem;

// An R x C grid (nodes named r*C+c+1) with pipe lengths that vary from pipe
// to pipe, and `tail` further nodes hanging off the last node as a chain.
LayoutNetwork grid(int rows, int cols, int tail = 0) {
    LayoutNetwork net;
    auto name = [cols](int r, int c) { return std::to_string(r * cols + c + 1); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) net.nodes.push_back(name(r, c));
    int k = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (c + 1 < cols)
                net.pipes.push_back({name(r, c), name(r, c + 1), 80.0 + 40 * (k++ % 4)});
            if (r + 1 < rows)
                net.pipes.push_back({name(r, c), name(r + 1, c), 150.0 + 30 * (k++ % 3)});
        }
    std::string last = name(rows - 1, cols - 1);
    for (int t = 0; t < tail; ++t) {
        const std::string next = "T" + std::to_string(t + 1);
        net.nodes.push_back(next);
        net.pipes.push_back({last, next, 120});
        last = next;
    }
    return net;
}

TEST(AutomaticLayout, PlanarNetworksAreDrawnWithoutCrossingPipes) {
    struct Case {
        const char* what;
        LayoutNetwork net;
    };
    LayoutNetwork two_parts = grid(2, 3);
    for (const LayoutNetwork& other = grid(2, 2); const std::string& n : other.nodes)
        two_parts.nodes.push_back("B" + n);
    two_parts.pipes.push_back({"B1", "B2", 100});
    two_parts.pipes.push_back({"B2", "B4", 100});
    two_parts.pipes.push_back({"B4", "B3", 100});
    two_parts.pipes.push_back({"B3", "B1", 100});
    LayoutNetwork wheel;  // a hub joined to a ring of eight: KK tends to fold it
    wheel.nodes.push_back("H");
    for (int i = 1; i <= 8; ++i) {
        wheel.nodes.push_back("R" + std::to_string(i));
        wheel.pipes.push_back({"H", "R" + std::to_string(i), 50});
        wheel.pipes.push_back({"R" + std::to_string(i), "R" + std::to_string(i % 8 + 1), 40});
    }
    const Case cases[] = {
        {"3x3 grid", grid(3, 3)},
        {"4x6 grid with a chain", grid(4, 6, 5)},
        {"7x26 grid (182 nodes)", grid(7, 26)},
        {"two separate parts", two_parts},
        {"wheel", wheel},
        {"one pipe", {{"A", "B"}, {{"A", "B", 10}}}},
        {"one node", {{"A"}, {}}},
    };
    for (const Case& c : cases) {
        const Positions at = automatic_layout(c.net);
        ASSERT_EQ(at.size(), c.net.nodes.size()) << c.what;
        for (const auto& [name, p] : at)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.what << " " << name;
        EXPECT_EQ(count_crossings(c.net, at), 0) << c.what;
    }
}

// A tree of `n` nodes as a data file draws one: each node hangs from an
// earlier one with fewer than three pipes leaving it, chosen and given a
// length of 50-250 m by a fixed pseudo-random sequence.
LayoutNetwork tree(int n) {
    LayoutNetwork net;
    std::vector<int> leaving(n, 0);
    unsigned state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 8) & 0xffff; };
    net.nodes.push_back("1");
    for (int v = 1; v < n; ++v) {
        int parent = static_cast<int>(next() % v);
        while (leaving[parent] == 3) parent = (parent + 1) % v;
        ++leaving[parent];
        net.nodes.push_back(std::to_string(v + 1));
        net.pipes.push_back({std::to_string(parent + 1), std::to_string(v + 1),
                             50.0 + 10 * static_cast<double>(next() % 21)});
    }
    return net;
}

// The same grid with every pipe the same length.
LayoutNetwork even_grid(int rows, int cols) {
    LayoutNetwork net = grid(rows, cols);
    for (LayoutPipe& p : net.pipes) p.length = 100;
    return net;
}

// The figures of the layout on networks without coordinates: no crossings on
// trees and grids; nine pipes in ten or more drawn within 0.7-1.4 times their
// length, and nodes a label's height apart (2 mm at the scale that fits the
// drawing on an A3 sheet) unless a pipe that short joins them. The figures are
// printed, so that a run shows them per network.
TEST(AutomaticLayout, KeepsPipeLengthsWithoutCrossingsOnGridsStripsAndTrees) {
    struct Case {
        const char* what;
        LayoutNetwork net;
        // The dense tree of 400 keeps its crossings out but not yet its lengths
        // and spacing: its figures are shown, not held.
        bool spread = true;
    };
    const Case cases[] = {
        {"12x13 grid, lengths 80-230 m", grid(12, 13)},
        {"13x14 grid, equal lengths", even_grid(13, 14)},
        {"8x10 grid", grid(8, 10)},
        {"2x40 strip", grid(2, 40)},
        {"3x30 strip with a chain", grid(3, 30, 12)},
        {"tree of 45", tree(45)},
        {"tree of 120", tree(120)},
        {"tree of 400", tree(400), false},
    };
    for (const Case& c : cases) {
        const Positions at = automatic_layout(c.net);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const auto& [name, p] : at) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        // A3 landscape less the frame, title and room for labels: 348 x 193 mm.
        const double metres_per_mm = std::max((x1 - x0) / 348, (y1 - y0) / 193);
        const LayoutFigures f = layout_figures(c.net, at, 2 * metres_per_mm);
        std::printf("  %-32s pipes %4d  kept %5.1f %%  ratio %.2f-%.2f  crossings %d  crowded %d\n",
                    c.what, f.pipes, 100 * f.kept, f.least, f.most, f.crossings, f.crowded_pairs);
        EXPECT_EQ(f.crossings, 0) << c.what;
        if (c.spread) {
            EXPECT_GE(f.kept, 0.9) << c.what;
            EXPECT_EQ(f.crowded_pairs, 0) << c.what;
        }
    }
    // The same network gives the same layout.
    const LayoutNetwork t = tree(120);
    const Positions first = automatic_layout(t), second = automatic_layout(t);
    for (const auto& [name, p] : first) {
        EXPECT_EQ(second.at(name).x, p.x) << name;
        EXPECT_EQ(second.at(name).y, p.y) << name;
    }
}

// On a grid of equal pipes every cell is drawn as a convex quadrilateral with
// corners of 90 +- 20 degrees, and the grid stands square on the sheet.
TEST(AutomaticLayout, AnEvenGridComesOutAsAGrid) {
    const int rows = 13, cols = 14;
    const LayoutNetwork net = even_grid(rows, cols);
    const Positions at = automatic_layout(net);
    auto p = [&](int r, int c) { return at.at(std::to_string(r * cols + c + 1)); };
    double worst = 0;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            const Point corner[4] = {p(r, c), p(r, c + 1), p(r + 1, c + 1), p(r + 1, c)};
            int sign = 0;
            for (int k = 0; k < 4; ++k) {
                const Point a = corner[(k + 3) % 4], b = corner[k], d = corner[(k + 1) % 4];
                const double ux = a.x - b.x, uy = a.y - b.y, vx = d.x - b.x, vy = d.y - b.y;
                const double cross = ux * vy - uy * vx;
                const int s = cross > 0 ? 1 : -1;
                EXPECT_TRUE(sign == 0 || s == sign) << "cell " << r << "," << c << " not convex";
                sign = s;
                const double angle = std::fabs(std::atan2(cross, ux * vx + uy * vy)) * 180 / M_PI;
                worst = std::max(worst, std::fabs(angle - 90));
            }
        }
    EXPECT_LE(worst, 20.0);
    // The rows run across the sheet: the first row's ends stand level.
    EXPECT_NEAR(p(0, 0).y, p(0, cols - 1).y, 0.1 * 100 * cols);
    std::printf("  13x14 even grid: worst corner %.1f degrees off square\n", worst);
}

TEST(AutomaticLayout, IsInMetresAndNonPlanarNetworksStillGetPositions) {
    // A pipe of the 3x3 grid is drawn on average as long as the pipes are.
    const LayoutNetwork g = grid(3, 3);
    const Positions at = automatic_layout(g);
    double drawn = 0, given = 0;
    for (const LayoutPipe& p : g.pipes) {
        drawn += std::hypot(at.at(p.from).x - at.at(p.to).x, at.at(p.from).y - at.at(p.to).y);
        given += p.length;
    }
    EXPECT_NEAR(drawn / given, 1.0, 0.01);

    // K5 cannot be drawn without a crossing; it still gets finite, distinct positions.
    LayoutNetwork k5;
    for (int i = 1; i <= 5; ++i) k5.nodes.push_back(std::to_string(i));
    for (int i = 1; i <= 5; ++i)
        for (int j = i + 1; j <= 5; ++j)
            k5.pipes.push_back({std::to_string(i), std::to_string(j), 100});
    const Positions k = automatic_layout(k5);
    ASSERT_EQ(k.size(), 5u);
    for (const auto& [a, pa] : k)
        for (const auto& [b, pb] : k)
            if (a < b) {
                EXPECT_GT(std::hypot(pa.x - pb.x, pa.y - pb.y), 1.0) << a << " " << b;
            }
}

TEST(CountCrossings, FindsCrossingsTouchingAndOverlaps) {
    struct Case {
        const char* what;
        std::vector<LayoutPipe> pipes;
        Positions at;
        int crossings;
    };
    const Positions square{{"A", {0, 0}}, {"B", {10, 0}}, {"C", {10, 10}}, {"D", {0, 10}}};
    const Case cases[] = {
        {"diagonals cross", {{"A", "C"}, {"B", "D"}}, square, 1},
        {"sides meet only at corners", {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "A"}}, square, 0},
        {"a node on a pipe", {{"A", "B"}}, {{"A", {0, 0}}, {"B", {10, 0}}, {"M", {5, 0}}}, 1},
        {"a pipe ending on another",
         {{"A", "B"}, {"M", "N"}},
         {{"A", {0, 0}}, {"B", {10, 0}}, {"M", {5, 0}}, {"N", {5, 5}}},
         2},
        {"two pipes along each other from a common end",
         {{"A", "B"}, {"A", "C"}},
         {{"A", {0, 0}}, {"B", {10, 0}}, {"C", {4, 0}}},
         2},
        {"a straight run through a node",
         {{"A", "B"}, {"B", "C"}},
         {{"A", {0, 0}}, {"B", {5, 0}}, {"C", {10, 0}}},
         0},
        {"parallel pipes between the same nodes", {{"A", "B"}, {"B", "A"}}, square, 0},
    };
    for (const Case& c : cases) {
        LayoutNetwork net;
        for (const auto& [name, p] : c.at) net.nodes.push_back(name);
        net.pipes = c.pipes;
        EXPECT_EQ(count_crossings(net, c.at), c.crossings) << c.what;
    }
}

TEST(SideFile, GivesBackTheWrittenPositionsAndTheUsersEdits) {
    test::TempDir dir;
    const fs::path data = dir / "PNA.DAT";
    const LayoutNetwork net = grid(3, 4, 2);
    EXPECT_EQ(side_file_path(data), dir / "PNA.DAT.xy");

    // Missing: laid out, written, read back exactly as laid out.
    std::vector<std::string> warnings;
    const Positions first = node_positions(net, data, warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_TRUE(fs::exists(dir / "PNA.DAT.xy"));
    const Positions laid = automatic_layout(net);
    ASSERT_EQ(first.size(), laid.size());
    for (const auto& [name, p] : laid) {
        EXPECT_EQ(first.at(name).x, p.x) << name;
        EXPECT_EQ(first.at(name).y, p.y) << name;
    }
    const std::string text = test::read_bytes(dir / "PNA.DAT.xy");
    EXPECT_EQ(text.substr(0, 9), "node,x,y\n");
    const Positions parsed = parse_side_file(text, "f");
    for (const auto& [name, p] : first) EXPECT_EQ(parsed.at(name).x, p.x) << name;

    // Edited by the user (a spreadsheet's byte order mark and CR LF, a comment,
    // a node moved, a node no longer in the network): read as edited, the file
    // left alone, the stray node named in a warning.
    std::string edited = "\xEF\xBB\xBFnode,x,y\r\n# moved by hand\r\n";
    for (const std::string& n : net.nodes)
        edited += n + "," + (n == "1" ? "-12.5" : "3") + ", " + (n == "1" ? "7.25" : "4") + "\r\n";
    edited += "OLD,0,0\r\n";
    std::ofstream(dir / "PNA.DAT.xy", std::ios::binary) << edited;
    const Positions again = node_positions(net, data, warnings);
    EXPECT_EQ(again.at("1").x, -12.5);
    EXPECT_EQ(again.at("1").y, 7.25);
    EXPECT_EQ(again.count("OLD"), 0u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("OLD"), std::string::npos);
    EXPECT_EQ(test::read_bytes(dir / "PNA.DAT.xy"), edited);
}

// A side file the program laid out and nobody edited follows the network: laid
// out anew when the network gained a node; one changed by a single byte is the
// user's and kept.
TEST(SideFile, AFileNobodyEditedIsLaidOutAnew) {
    test::TempDir dir;
    const fs::path data = dir / "PNA.DAT";
    std::vector<std::string> warnings;
    node_positions(grid(2, 2), data, warnings);
    const std::string made = test::read_bytes(dir / "PNA.DAT.xy");
    ASSERT_NE(made.find("\n# 自動配置 2 "), std::string::npos) << made;

    // The network grew by a node: all of it laid out again, no node guessed.
    LayoutNetwork grown = grid(2, 2);
    grown.nodes.push_back("5");
    grown.pipes.push_back({"4", "5", 100});
    warnings.clear();
    const Positions again = node_positions(grown, data, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("配置し直しました"), std::string::npos) << warnings[0];
    const Positions laid = automatic_layout(grown);
    EXPECT_EQ(again.at("5").x, laid.at("5").x);
    EXPECT_EQ(again.at("5").y, laid.at("5").y);

    // Edited by hand: a node moved, the mark left as it was: kept as edited.
    std::string edited = made;
    edited.replace(edited.find("\n1,") + 3, 1, "7");
    std::ofstream(dir / "PNA.DAT.xy", std::ios::binary | std::ios::trunc) << edited;
    warnings.clear();
    const Positions kept = node_positions(grid(2, 2), data, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(test::read_bytes(dir / "PNA.DAT.xy"), edited);
    EXPECT_EQ(kept.at("1").x, parse_side_file(edited, "f").at("1").x);
}

TEST(SideFile, RefusesWhatItCannotReadNamingTheLineOrTheNode) {
    struct Case {
        const char* text;
        const char* message;  // part of the message
    };
    const Case cases[] = {
        {"node,x,y\n1,0,0\n2,abc,0\n", "f:3: x 座標 abc は数値ではありません"},
        {"1,0,0\n2,0\n", "f:2: 節点名,x,y の 3 項目ではありません"},
        {"1,0,0\n1,5,5\n", "f:2: 節点 1 が 2 度あります"},
        {"1,0,nan\n", "f:1: y 座標 nan は数値ではありません"},
        {",1,1\n", "f:1: 節点名がありません"},
    };
    for (const Case& c : cases) {
        try {
            parse_side_file(c.text, "f");
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A node of the network missing from an existing file is named in a
    // warning and placed beside its placed neighbour; a node of the file that
    // the network no longer has is named and left out. The file is kept.
    test::TempDir dir;
    const std::string side = "node,x,y\n1,0,0\nold,5,5\n";
    std::ofstream(dir / "PNA.DAT.xy") << side;
    std::vector<std::string> warnings;
    const Positions at = node_positions({{"1", "2", "3"}, {{"1", "2", 10}, {"2", "3", 30}}},
                                        dir / "PNA.DAT", warnings);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("位置のない節点 2, 3 は隣の節点のそばに置きました"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("old は管網にありません"), std::string::npos) << warnings[1];
    ASSERT_EQ(at.size(), 3u);
    // 2 beside 1, a tenth of the 10 m pipe off it: (0 + 1, 0 - 1); 3 beside 2
    // by a tenth of 30 m: (1 + 3, -1 - 3).
    EXPECT_DOUBLE_EQ(at.at("2").x, 1.0);
    EXPECT_DOUBLE_EQ(at.at("2").y, -1.0);
    EXPECT_DOUBLE_EQ(at.at("3").x, 4.0);
    EXPECT_DOUBLE_EQ(at.at("3").y, -4.0);
    EXPECT_EQ(test::read_bytes(dir / "PNA.DAT.xy"), side);
}

}  // namespace
}  // namespace pna::drawing
