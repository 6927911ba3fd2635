// Which sections each reader reads, under every combination of the control
// items that decide it, and how a file cut short inside a section ends.
#include <gtest/gtest.h>

#include "input/data_builder.h"

namespace pna {
namespace {

using test::FileShape;

struct PresenceCase {
    const char* what;
    FileShape shape;
};

// Each file holds exactly the sections its shape calls for. A reader that reads
// an absent section runs past the end of the file; one that misses a present
// section leaves the later readers on the wrong values, which the checks of the
// values below catch.
const PresenceCase kPresence[] = {
    {"water, computed demands, no pipe types", {.kind = 1, .types = 0, .flow = 0}},
    {"water, pipe types, sizing, misc supply, adjustment",
     {.kind = 1, .types = 2, .flow = 0, .dmode = 0, .misc = 1, .adjust = 1}},
    {"water, given flows: no demand or misc sections even with misc kinds",
     {.kind = 1, .types = 0, .flow = 1, .misc = 2}},
    {"water, flow mode 2 reads node data and node flows",
     {.kind = 1, .types = 1, .flow = 2, .misc = 1, .adjust = 1}},
    {"agricultural, types, sizing, secondary source, misc, adjustment",
     {.kind = 2, .types = 2, .flow = 0, .dmode = 0, .misc = 1, .adjust = 1, .secondary = 1}},
    {"agricultural without pipe types: type sections with headers only", {.kind = 2, .types = 0}},
    {"agricultural, given flows: no soil sections", {.kind = 2, .types = 1, .flow = 1, .misc = 1}},
    {"agricultural, given flows with a secondary source", {.kind = 2, .flow = 1, .secondary = 2}},
    {"agricultural, flow mode 3 with sizing",
     {.kind = 2, .types = 1, .flow = 3, .dmode = 0, .adjust = 1}},
};

void PrintTo(const PresenceCase& c, std::ostream* os) {
    *os << c.what;
}

class SectionPresence : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(SectionPresence, EveryPresentSectionIsReadAndNoOther) {
    const FileShape& s = GetParam().shape;
    auto k = test::run_keeping(test::join_sections(test::build_sections(s)));
    ASSERT_EQ(k.end.reason, RunEnd::Reason::Normal) << k.end.diagnostic;
    const Tables& d = k.run->tables;
    const bool agri = s.kind == 2;
    const int cases = agri ? s.cases + 1 : s.cases;
    EXPECT_EQ(d.control.case_count, cases);
    // Diameter limits in metres whatever was read: 50 mm / 1000 = 0.05 m.
    EXPECT_FLOAT_EQ(d.control.sizing_min_diam, 0.05f);

    if (s.kind == 1 && s.flow != 1) {
        EXPECT_EQ(d.params.unit_supply, 250);
        EXPECT_FLOAT_EQ(d.params.peak_table_ratio(2), 1.3f);
    } else {
        EXPECT_EQ(d.params.unit_supply, 0);
    }
    if (agri) {
        EXPECT_FLOAT_EQ(d.params.sprinkling_factor, 0.8f);
        if (s.flow != 1) {
            EXPECT_EQ(d.params.soil_name(2), "CLAY");
            EXPECT_FLOAT_EQ(d.params.ordinary_depth(2), 8.0f);
        } else {
            EXPECT_FALSE(d.params.ordinary_depth.exists());
        }
        if (s.secondary > 0) {
            EXPECT_EQ(d.params.secondary_node(s.secondary), "2");
            EXPECT_FLOAT_EQ(d.params.secondary_flow(s.secondary, cases), 3.5f);
        }
    }
    EXPECT_EQ(d.control.project_name, "P");
    EXPECT_EQ(d.control.case_name(cases), "C" + std::to_string(cases));
    if (s.types > 0) {
        EXPECT_EQ(d.catalogue.pipe_type_name(s.types), "T" + std::to_string(s.types));
        EXPECT_FLOAT_EQ(d.catalogue.type_dmax(s.types), s.types == 1 ? 100.0f : 1000.0f);
        EXPECT_FLOAT_EQ(d.catalogue.type_c(1), agri ? 130.0f : 0.0f);
    }
    EXPECT_FLOAT_EQ(d.catalogue.unit_price(2, s.types), 7000.0f + static_cast<float>(s.types));
    if (s.dmode == 0) {
        EXPECT_FLOAT_EQ(d.catalogue.size_band_max(2), 175.0f);
        EXPECT_FLOAT_EQ(d.catalogue.prov_gradient(cases), 3.0f);
    } else {
        EXPECT_FLOAT_EQ(d.catalogue.prov_gradient(1), 0.0f);
    }
    EXPECT_EQ(d.network.node_count, 3.0f);
    EXPECT_EQ(d.network.section_count, 2.0f);
    EXPECT_EQ(d.loops.loop_count, 1);
    EXPECT_EQ(d.loops.open_route(1), 1.0f);
    if (s.flow != 1) {
        EXPECT_FLOAT_EQ(d.network.node_gh(3), 21.5f);
        if (agri) {
            EXPECT_FLOAT_EQ(d.network.node_days(3), 3.0f);  // puddling day 2 is case 3
            EXPECT_FLOAT_EQ(d.network.node_soil(3), 1.0f);  // area without soil takes soil 1
        } else {
            EXPECT_FLOAT_EQ(d.network.node_present(2), 100.0f);
        }
    } else {
        EXPECT_FLOAT_EQ(d.network.node_present(2), 0.0f);
    }
    if (s.flow != 0) {
        EXPECT_FLOAT_EQ(d.network.node_case_flow(3, cases), 0.9f);
    }
    if (s.flow != 1 && s.misc > 0) {
        // 3 units x 250 L/day = 750 L/day: floor(750 / 10 + 0.5) / 100 = 0.75 m3/day per kind.
        EXPECT_FLOAT_EQ(d.network.misc_supply(3, s.misc), 0.75f);
        EXPECT_FLOAT_EQ(d.network.node_misc(3), 0.75f * static_cast<float>(s.misc));
    } else {
        EXPECT_FLOAT_EQ(d.network.node_misc(3), 0.0f);
    }
    if (s.adjust > 0) {
        EXPECT_EQ(d.devices.adjust_node(1), "3");
        EXPECT_FLOAT_EQ(d.devices.adjust_head(1), -35.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SectionPresence, ::testing::ValuesIn(kPresence));

// A file cut inside any section ends through the error exit with a diagnostic
// naming that section and the line of the last field read.
TEST(Truncation, EverySectionNamesItselfAndTheLine) {
    const FileShape shapes[] = {
        {.kind = 1, .types = 2, .flow = 2, .dmode = 0, .misc = 1, .adjust = 1, .check = 1},
        {.kind = 2, .types = 2, .flow = 2, .dmode = 0, .misc = 1, .adjust = 1, .secondary = 1},
    };
    for (const FileShape& shape : shapes) {
        auto sections = test::build_sections(shape);
        for (size_t i = 0; i < sections.size(); ++i) {
            size_t keep = sections[i].body.size() / 2;
            std::string text = test::join_sections(sections, i, keep);
            size_t lines = 0;
            for (char c : text) lines += c == '\n';
            auto r = test::read_data(text);
            SCOPED_TRACE(sections[i].name);
            EXPECT_EQ(r.reason, RunEnd::Reason::Error);
            EXPECT_NE(
                r.diagnostic.find(" " + std::to_string(lines) + " 行目 (" + sections[i].name + ")"),
                std::string::npos)
                << r.diagnostic;
        }
    }
}

// Counts beyond the capacity of a table end the run naming the table and the line.
TEST(Capacity, ATableBoundPassedNamesTheTable) {
    struct Case {
        FileShape shape;
        const char* table;
    } cases[] = {
        {{.kind = 2, .types = 11}, "type_c"},                 // C values for 10 types
        {{.kind = 1, .dmode = 0, .cases = 21}, "prov_diam"},  // sizing data for 20 cases
    };
    for (const auto& c : cases) {
        auto r = test::read_data(test::join_sections(test::build_sections(c.shape)));
        EXPECT_EQ(r.reason, RunEnd::Reason::Error);
        EXPECT_NE(r.diagnostic.find(c.table), std::string::npos) << r.diagnostic;
        EXPECT_NE(r.diagnostic.find(" 行目 ("), std::string::npos) << r.diagnostic;
    }
}

}  // namespace
}  // namespace pna
