// The network index: slots and loop entries of every section, and the links
// between the entries of a section shared by several loops.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/run.h"
#include "support/scripted_console.h"
#include "support/table_fill.h"

namespace pna {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

template <class T>
Pairs pairs(const std::vector<T>& v) {
    Pairs out;
    for (const auto& [a, b] : v) out.emplace_back(a, b);
    return out;
}

TEST(NetworkIndex, SlotsEntriesAndTheLinksOfSharedSections) {
    test::ScriptedConsole console;
    pna::Run run(console);
    Tables& d = run.tables;
    // Records: A leaves by sections 1 and 2 (its leaving count says 1, so slot
    // 2 is no counted slot), B by section 3. C receives 2 and 3, B receives 1.
    test::fill_records(d, {{"A", {{"B", 1}, {"C", 2}}}, {"B", {{"C", 3}}}, {"C", {}}});
    d.network.link_out_count(1) = 1;
    d.network.link_out_count(2) = 1;
    d.network.link_in_count(2) = 1;
    d.network.link_in_count(3) = 2;
    d.loops.in_sec_no(2, 1) = 1;
    d.loops.in_sec_no(3, 1) = 2;
    d.loops.in_sec_no(3, 2) = 3;
    // Section 1 lies on loop 1 (position 1), twice on loop 2 and on loop 3.
    test::fill_loop_sections(d, {{1, 1, 1, "A", "B", 100},
                                 {1, 2, 3, "B", "C", 100},
                                 {2, 1, 1, "A", "B", 100},
                                 {2, 2, 1, "B", "A", 100},
                                 {3, 1, 2, "A", "C", 100},
                                 {3, 2, 1, "A", "B", 100}});
    const NetworkIndex& x = d.loops.index;

    EXPECT_EQ(pairs(x.leaving(1)), (Pairs{{1, 1}}));
    EXPECT_EQ(pairs(x.leaving(2)), Pairs{});  // beyond A's leaving count
    EXPECT_EQ(pairs(x.leaving_any_slot(2)), (Pairs{{1, 2}}));
    EXPECT_EQ(pairs(x.arriving(3)), (Pairs{{3, 2}}));
    EXPECT_EQ(pairs(x.arriving_any_slot(1)), (Pairs{{2, 1}}));
    EXPECT_EQ(pairs(x.entries(1)), (Pairs{{1, 1}, {2, 1}, {2, 2}, {3, 2}}));
    EXPECT_EQ(pairs(x.entries(7)), Pairs{});  // a number no slot or loop carries

    // The owner of a shared section is its first entry, for entries of later
    // loops only; the later entry is the first one in a loop after the entry's.
    struct Link {
        int l, k;
        std::pair<int, int> owner, later;
    };
    const Link links[] = {
        {1, 1, {0, 0}, {2, 1}}, {2, 1, {1, 1}, {3, 2}}, {2, 2, {1, 1}, {3, 2}},
        {3, 2, {1, 1}, {0, 0}}, {1, 2, {0, 0}, {0, 0}},  // section 3: on one loop only
    };
    for (const Link& c : links) {
        const auto& o = x.owner(c.l, c.k);
        const auto& l = x.later(c.l, c.k);
        EXPECT_EQ(std::make_pair(o.loop, o.pos), c.owner) << c.l << "," << c.k;
        EXPECT_EQ(std::make_pair(l.loop, l.pos), c.later) << c.l << "," << c.k;
    }
}

TEST(NetworkIndex, UseBeforeTheIncidenceIsRefused) {
    NetworkIndex x;
    EXPECT_THROW(x.entries(1), std::logic_error);
    EXPECT_THROW(x.owner(1, 1), std::logic_error);
}

}  // namespace
}  // namespace pna
