// The input echo of the readers: full transcripts for the two example
// projects, and what the input check item 0 and 2 leave of it.
#include <gtest/gtest.h>

#include <fstream>

#include "support/golden.h"
#include "support/runner.h"
#include "support/shaped_file.h"

namespace pna {
namespace {

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    return lines;
}

// The transcript of the readers: from the banner to the question after the
// closing summary of the node data.
std::vector<std::string> reader_transcript(const std::vector<std::string>& lines) {
    for (size_t i = 0; i + 5 < lines.size(); ++i)
        if (lines[i] == "    節点数      管網数    区間数    ")
            return std::vector<std::string>(lines.begin(),
                                            lines.begin() + static_cast<long>(i) + 5);
    return lines;
}

void expect_lines(const std::vector<std::string>& actual,
                  const std::vector<std::string>& expected) {
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size());
}

// Both examples echo with the input check at 1: every heading, page of 32 or
// 20 rows and question of the readers. The expected files were reviewed line
// by line.
TEST(Echo, ExampleProjectsWithTheCheckAt1) {
    for (const char* name : {"water-supply", "agricultural"}) {
        SCOPED_TRACE(name);
        auto r = test::read_file(test::example_data(name));
        auto actual = reader_transcript(r.lines);
        expect_lines(actual, read_lines(std::string(PNA_FIXTURES) + "/" + name + "-echo.txt"));
    }
}

// With the input check at 0 the readers write only the names, the price table,
// the sizing data's empty lines, the empty line after the miscellaneous supply
// and, without adjustment nodes, the closing summary.
TEST(Echo, CheckAt0WritesOnlyWhatIsAlwaysWritten) {
    struct Case {
        test::FileShape shape;
        std::vector<std::string> expected;  // after the first question, up to the closing step
    } cases[] = {
        {{.kind = 1, .types = 2, .flow = 0, .dmode = 0, .misc = 1, .adjust = 1},
         {"", "                   P 水理計算書", "",  //
          "", "", "  口 径  管種なし   管種１  管種２   管種３　",
          "                   T1      T2      ",  //
          "     100   5,000   5,001   5,002", "     150   7,000   7,001   7,002", "", "", "",
          "",    // sizing data read: two empty lines, no question
          ""}},  // after the miscellaneous supply; adjustment nodes end the reader silently
        {{.kind = 2, .types = 0, .flow = 0, .dmode = 1},
         {"", "                   P 水理計算書", "",                //
          "", "", "  口 径  管種なし   管種１  管種２   管種３　",  //
          "     100   5,000", "     150   7,000", "", "", "", "",
          "<?>",  // no sizing data: the question after the price table
          "", "    節点数      管網数    区間数    ", "", "         3         1         2", "",
          "<?>"}},
    };
    for (const auto& c : cases) {
        auto r = test::read_data(test::join_sections(test::shaped_file_sections(c.shape)));
        ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
        ASSERT_EQ(r.lines[6], "<?>");
        expect_lines(test::lines_before_closing(r.lines, 7), c.expected);
    }
}

// An input check other than 0 and 1 echoes but asks less and leaves out the
// blocks that only the value 1 writes.
TEST(Echo, CheckAt2EchoesWithoutTheBlocksOfCheck1) {
    test::FileShape shape{
        .kind = 1, .types = 2, .flow = 2, .dmode = 0, .misc = 1, .adjust = 1, .check = 2};
    auto r = test::read_data(test::join_sections(test::shaped_file_sections(shape)));
    ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    // Reviewed: no question after the parameters, no band lines of the sizing
    // data, no question after the network records, no entry check lines, no
    // node data or node flow echo, no miscellaneous supply per node.
    expect_lines(
        test::lines_before_closing(r.lines, 7),
        {"    業    管    パ    流    管    検    最    経    印    調    チ    配　　結　　",
         "    種    種    イ    量    口    討    小    過    刷    書    エ    管　　果　　",
         "",
         "　　 1　   2     2     2     0    50     0　　 0　　 3　   1　   2　   0　   1",
         "",
         "    計    高    低    資    雑    減  ",
         "    算    水    水    料    給    圧  ",
         "",
         " 0.001　  50　  45　   2　   1　   1",
         "",
         "    給    最    時",
         "    水    大    比",
         "   250  1.80     2",
         "",
         "    人口    時間比 ",
         "     0.0       2.0",
         "  1000.0       1.3",
         " ",
         "",
         "                   P 水理計算書",
         "",
         "    管  種       T1     T2     ",
         "",
         "      ＤMin        0    100",
         "      ＤMax      100   1000",
         "",
         "",
         "  口 径  管種なし   管種１  管種２   管種３　",
         "                   T1      T2      ",
         "     100   5,000   5,001   5,002",
         "     150   7,000   7,001   7,002",
         "",
         "",
         "",
         "",
         "             平常   火1",
         "   　仮口径   100   100",
         "   　仮勾配   5.0   3.0",
         "",
         "",
         "",
         "",
         "",
         "<?>",
         "   節点   --後続点---      ---口径----    ---距離----    ---管種----   入  出 ",
         "   1      2               150   0   0    100   0   0      1   0   0   0   1",
         "   2      3               100   0   0     80   0   0      0   0   0   1   1",
         "   3                        0   0   0      0   0   0      0   0   0   1   0",
         "   E                        0   0   0      0   0   0      0   0   0   0   0",
         "     管網構成",
         "",
         "       1    2    3    ",
         "",
         "",
         "<?>",
         "        K1    0,250",
         " ",
         "<?>",
         "",
         "    節点  加減圧  ",
         "     3       -35",
         "",
         "    節点数      管網数    区間数    ",
         "",
         "         3         1         2",
         "",
         "<?>"});
}

}  // namespace
}  // namespace pna
