// The node positions of the drawing: the automatic layout leaves no two pipes
// crossing on planar networks, the crossing count itself finds what it must,
// and the side file gives back exactly what was written (or what the user
// edited), refusing a file it cannot read with its line.
#include "drawing/layout.h"

#include <gtest/gtest.h>

#include <cmath>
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
