/*
 * Checks that describe() renders each kind of Location as one fixed Japanese phrase: a data file
 * line, a case, a loop, a loop section and a node. It also checks that LocatedError puts that
 * phrase in front of its message and keeps the Location it was given.
 */
#include "io/location.h"

#include <gtest/gtest.h>

namespace pna {
namespace {

// Every kind of place, and the combinations that occur, rendered the one way.
TEST(Location, DescribesEachKindOfPlaceOneWay) {
    Location workbook = Location::data_line("data.txt", 12, "管網データ");
    // Setting line_text replaces the line number in the description, so this case expects the
    // workbook row where "12 行目" would otherwise stand.
    workbook.line_text = "シート 管網 の 4 行";
    const struct {
        const char* name;
        Location where;
        const char* text;
    } cases[] = {
        {"data file line and section", Location::data_line("data.txt", 12, "管網データ"),
         "データファイル data.txt の 12 行目 (管網データ)"},
        {"no file name, no section", Location::data_line("", 3), "データファイル の 3 行目"},
        {"no line: the file and section only", Location::data_line("data.txt", 0, "管網リスト"),
         "データファイル data.txt (管網リスト)"},
        {"a line made from a workbook row", workbook,
         "データファイル data.txt の シート 管網 の 4 行 (管網データ)"},
        {"case with its name", Location::of_case(2, "渇水期"), "ケース 2 (渇水期)"},
        {"case 0 without a name", Location::of_case(0), "ケース 0"},
        {"loop", Location::of_loop(3), "管網 3"},
        {"section of a loop", Location::loop_section(3, 2, "A", "B"), "管網 3 の区間 2 (A - B)"},
        {"node", Location::of_node(4, "J4"), "節点 J4 (4 番目)"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(c.where), c.text) << c.name;
}

TEST(Location, ErrorCarriesItsPlaceAndReadsAsOneSentence) {
    const LocatedError e(Location::of_node(2, "A"), " に到着する管路が 4 本あります");
    EXPECT_STREQ(e.what(), "節点 A (2 番目) に到着する管路が 4 本あります");
    // of_node fills only the node field, so loop keeps its zero default.
    EXPECT_EQ(e.where().node, 2);
    EXPECT_EQ(e.where().loop, 0);
}

}  // namespace
}  // namespace pna
