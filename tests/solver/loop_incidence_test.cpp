// Loop incidence: section numbers, directions, pipe properties, arrivals.
#include "solver/loop_incidence.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "solver_support.h"
#include "support/project.h"
#include "support/sample_projects.h"

namespace pna::test {
namespace {

TEST(LoopIncidence, SharedPipeHasOneNumberAndOppositeDirections) {
    Project p = two_loop_project();
    p.loops.push_back({"A", "C", "E"});  // an open route is numbered like a loop
    p.records[2].diam[1] = 1;            // C-E to be sized
    p.records[2].length[1] = 55;
    SolverRun s(p);
    // Pipes in record and slot order: A-B 1, A-C 2, B-D 3, C-D 4, C-E 5, D-F 6, E-F 7.
    const float sec1[] = {2, 4, 3, 1}, dir1[] = {0, 0, 1, 1};
    const float sec2[] = {5, 7, 6, 4}, dir2[] = {0, 0, 1, 1};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s.d.loops.loop_sec_no(1, k), sec1[k - 1]);
        EXPECT_EQ(s.d.loops.loop_dir(1, k), dir1[k - 1]);
        EXPECT_EQ(s.d.loops.loop_sec_no(2, k), sec2[k - 1]);
        EXPECT_EQ(s.d.loops.loop_dir(2, k), dir2[k - 1]);
    }
    EXPECT_EQ(s.d.loops.loop_sec_no(3, 2), 5);
    EXPECT_EQ(s.d.loops.loop_dir(3, 2), 0);
    EXPECT_EQ(s.d.loops.loop_diam_input(3, 2), 0.001f);  // 1 mm marks a pipe to be sized
    EXPECT_EQ(s.d.loops.loop_diam(3, 2), 0.001f);
    EXPECT_EQ(s.d.loops.loop_length(3, 2), 55);
    EXPECT_EQ(s.d.loops.loop_diam(1, 1), 0.2f);
    // Arrivals in record order: D from B (3) then C (4); F from D (6) then E (7).
    EXPECT_EQ(s.d.loops.in_sec_no(4, 1), 3);
    EXPECT_EQ(s.d.loops.in_sec_no(4, 2), 4);
    EXPECT_EQ(s.d.loops.in_sec_no(6, 1), 6);
    EXPECT_EQ(s.d.loops.in_sec_no(6, 2), 7);
    // Pipe properties are known only through the loop sections from here on.
    EXPECT_FALSE(s.d.network.link_diam.exists());
    EXPECT_FALSE(s.d.network.link_length.exists());
    EXPECT_FALSE(s.d.network.link_type.exists());
    EXPECT_EQ(s.d.final_pass, 1);
}

TEST(LoopIncidence, TieBreaksAndDuplicateNames) {
    // Two parallel pipes A-B (slots 1 and 2) and a pipe back from B to A: in
    // the scan of records and slots the last match decides, so loop section
    // A-B runs B's pipe against the records, and section B-A runs it along.
    Project p;
    p.prices = {{100, 1}};
    p.records = {net_record("A", {"B", "B"}, {100, 150}, 1, 2),
                 net_record("B", {"A"}, {200}, 2, 1)};
    p.loops = {{"A", "B"}, {"B", "A"}};
    p.nodes = {flow_node("A", {0}), flow_node("B", {0})};
    {
        SolverRun s(p);
        EXPECT_EQ(s.d.loops.loop_dir(1, 1), 1);
        EXPECT_EQ(s.d.loops.loop_sec_no(1, 1), 3);
        EXPECT_EQ(s.d.loops.loop_diam(1, 1), 0.2f);
        EXPECT_EQ(s.d.loops.loop_dir(2, 1), 0);
        EXPECT_EQ(s.d.loops.loop_sec_no(2, 1), 3);
    }
    {
        // Without B's pipe, section A-B takes the later of the parallel pipes.
        p.records[1] = net_record("B", {}, {}, 2, 0);
        p.loops = {{"A", "B"}};
        SolverRun s(p);
        EXPECT_EQ(s.d.loops.loop_sec_no(1, 1), 2);
        EXPECT_EQ(s.d.loops.loop_diam(1, 1), 0.15f);
        EXPECT_EQ(s.d.loops.in_sec_no(2, 1), 1);
        EXPECT_EQ(s.d.loops.in_sec_no(2, 2), 2);
    }
    {
        // A node name listed twice counts every pipe touching it twice: the
        // pipes of X (twice in the list) to Y take numbers 2 and 4, not 1 and 2.
        Project q;
        q.prices = {{100, 1}};
        q.records = {net_record("X", {"Y", "Y"}, {100, 100}, 0, 2), net_record("Y", {}, {}, 2, 0),
                     net_record("X", {}, {}, 0, 0)};
        q.nodes = {flow_node("X", {0}), flow_node("Y", {0}), flow_node("X", {0})};
        SolverRun s(q);
        EXPECT_EQ(s.d.loops.out_sec_no(1, 1), 2);
        EXPECT_EQ(s.d.loops.out_sec_no(1, 2), 4);
    }
}

TEST(LoopIncidence, SizingSetsTheFirstPassAndFourArrivalsEndTheRun) {
    Project p = two_loop_project();
    p.diameter_mode = 0;
    p.band_min = {0};
    p.band_max = {1000};
    p.prov_diam = {100};
    p.prov_gradient = {5};
    EXPECT_EQ(SolverRun(p).d.final_pass, 0);

    const Project q = four_arrivals_project(3, 0);
    SolverRun s(q, false);
    try {
        build_loop_incidence(s.run);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "節点 X (6 番目) に到着する管路が 4 本あります (1 節点に 3 本まで)");
    }
}

}  // namespace
}  // namespace pna::test
