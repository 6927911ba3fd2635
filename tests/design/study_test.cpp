// The diameter study: the section tables and the two page layouts.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "design/study_tables.h"
#include "io/report_file.h"
#include "model/run.h"
#include "reports/diameter_study.h"
#include "support/files.h"
#include "support/report_recorder.h"
#include "support/scripted_console.h"
#include "support/table_fill.h"

namespace pna {
namespace {

using test::ScriptedConsole;

TEST(StudyTables, NodesDiameterAndHeadOfEverySection) {
    ScriptedConsole console;
    pna::Run run(console);
    Tables& d = run.tables;
    // Sections: 1 A-B, 2 A-C, 3 B-C, 4 B-D (on no loop).
    test::fill_records(
        d, {{"A", {{"B", 1}, {"C", 2}}}, {"B", {{"C", 3}, {"D", 4}}}, {"C", {}}, {"D", {}}});
    // Loop 1 runs A-B-C-A, section 2 against its data direction (C to A); the
    // open route 2 runs section 1 again.
    test::fill_loop_sections(d, {{1, 1, 1, "A", "B", 150},
                                 {1, 2, 3, "B", "C", 100},
                                 {1, 3, 2, "C", "A", 125},
                                 {2, 1, 1, "A", "B", 200}});
    d.network.section_count = 4;
    d.case_state.grade_end(1, 1) = 95, d.case_state.gh_end(1, 1) = 60;  // B seen from loop 1: 35 m
    d.case_state.grade_end(2, 1) = 94, d.case_state.gh_end(2, 1) = 60;  // B seen from route 2: 34 m
    d.case_state.grade_end(1, 2) = 92, d.case_state.gh_end(1, 2) = 50;  // C at the end of B-C: 42 m
    d.case_state.grade_start(1, 3) = 91,
                                d.case_state.gh_start(1, 3) = 50;  // C at the start of C-A: 41 m
    d.case_state.grade_end(1, 3) = 99, d.case_state.gh_end(1, 3) = 70;  // A: not a downstream node
    build_study_tables(run);

    struct Expect {
        const char* from;
        const char* to;
        float diameter;
        float head;
    };
    const Expect expected[] = {
        {"A", "B", 150, 34},  // first loop entry gives the diameter, the last entry the head
        {"A", "C", 125, 41},  // reversed in its loop: the head at the loop section's start
        {"B", "C", 100, 42},  // only its own loop section counts
        {"", "", 0, 0},       // on no loop
    };
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE(s);
        const Expect& e = expected[s - 1];
        EXPECT_EQ(d.study.study_from(s), e.from);
        EXPECT_EQ(d.study.study_to(s), e.to);
        EXPECT_FLOAT_EQ(d.study.study_diameter(s), e.diameter);
        EXPECT_FLOAT_EQ(d.study.study_head(s), e.head);
    }

    d.network.section_count = 501;  // beyond the 500 sections the tables hold
    EXPECT_THROW(build_study_tables(run), TableBoundError);
}

// A run in the sizing pass with n sections: record r is node "Nr" with the
// one successor "Mr", section r, on its own open route; diameter 50 + r mm,
// effective head 10 + 0.5 r m.
struct StudyRun : test::ReportFileRun {
    StudyRun(int n, int case_no) {
        Tables& d = run.tables;
        d.control.sizing_flag = 1;
        d.final_pass = 0;
        d.control.case_count = 3;
        d.case_no = case_no;
        d.control.case_name.dim(3);
        d.control.case_name(1) = "平常時";
        d.control.case_name(2) = "火1";
        d.control.project_name = "東地区";
        std::vector<test::RecordSlots> recs;
        std::vector<test::LoopSection> secs;
        for (int s = 1; s <= n; ++s) {
            const std::string i = std::to_string(s);
            recs.push_back({"N" + i, {{"M" + i, s}}});
            secs.push_back({s, 1, s, "N" + i, "M" + i, 50.0f + static_cast<float>(s)});
        }
        test::fill_records(d, recs);
        test::fill_loop_sections(d, secs);
        for (int s = 1; s <= n; ++s) {
            d.case_state.grade_end(s, 1) = 100.0f + 10.0f + 0.5f * static_cast<float>(s);
            d.case_state.gh_end(s, 1) = 100.0f;
        }
        build_study_tables(run);
        write_diameter_study(run);
        run.out.report_close();
    }
};

// The section numbers a row shows, in order.
std::vector<int> sections_in(const std::string& row) {
    std::vector<int> found;
    static const std::regex node("N([0-9]+)");
    for (auto it = std::sregex_iterator(row.begin(), row.end(), node); it != std::sregex_iterator();
         ++it)
        found.push_back(std::stoi((*it)[1].str()));
    return found;
}

const std::string kProgressHeading =
    "   節   点   口径   水頭   節   点  　口径   水頭   節   点   口径   水頭";
const std::string kReportHeading =
    "       節    点      口径     水頭     節    点      口径     水頭     節    点      口径     "
    "水頭     節    点"
    "      口径     水頭";

// Expected progress page: the heading, then for each row the sections it shows.
void expect_progress_page(const std::vector<std::string>& lines, size_t at, int first, int n) {
    ASSERT_GE(lines.size(), at + 34);
    EXPECT_EQ(lines[at], " ");
    EXPECT_EQ(lines[at + 1], "       --------------火1---------------");
    EXPECT_EQ(lines[at + 2], "");
    EXPECT_EQ(lines[at + 3], kProgressHeading);
    for (int r = 1; r <= 30; ++r) {
        std::vector<int> want;
        for (int s = first + r - 1; s <= n && s < first + 90; s += 30) want.push_back(s);
        if (first + r - 1 > n) want.clear();
        EXPECT_EQ(sections_in(lines[at + 3 + r]), want) << "row " << r;
        if (want.empty()) {
            EXPECT_EQ(lines[at + 3 + r], "") << "row " << r;
        }
    }
}

void expect_report_page(const std::vector<std::string>& lines, int n) {
    ASSERT_EQ(lines.size(), 45u);  // 5 blanks, 5 heading lines, 34 rows, 1 blank
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i], "");
    EXPECT_EQ(lines[5],
              "                                      ********** 口　径　検　討　用 ********** "
              "事業名 : 東地区");
    EXPECT_EQ(lines[6], std::string(90, ' ') + "火1");
    EXPECT_EQ(lines[7], "      " + std::string(125, '*'));
    EXPECT_EQ(lines[8], kReportHeading);
    EXPECT_EQ(lines[9], lines[7]);
    for (int r = 1; r <= 34; ++r) {
        std::vector<int> want;
        for (int s = r; s <= n && s < r + 136; s += 34) want.push_back(s);
        EXPECT_EQ(sections_in(lines[9 + static_cast<size_t>(r)]), want) << "row " << r;
    }
    EXPECT_EQ(lines[44], "");
}

TEST(DiameterStudy, FortyFiveSections) {
    StudyRun s(45, 2);
    const auto& lines = s.console.lines;
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0], "");
    expect_progress_page(lines, 1, 1, 45);  // rows 1-15: s and s + 30; 16-30: s
    EXPECT_EQ(lines[5], "　N1    M1     51   10.5　N31   M31    81   25.5");
    EXPECT_EQ(lines[20], "　N16   M16    66   18.0");
    EXPECT_EQ(lines[35], "");
    EXPECT_EQ(lines[36], "");
    EXPECT_EQ(lines[37], "<?>");  // a full page asks to continue

    const auto report = s.report();
    expect_report_page(report, 45);  // rows 1-11: s and s + 34; 12-34: s
    EXPECT_EQ(report[10], "       N1     M1       51    10.50     N35    M35      85    27.50");
}

TEST(DiameterStudy, TwentySectionsLeaveEmptyRows) {
    StudyRun s(20, 2);
    const auto& lines = s.console.lines;
    // Rows 21-30 are empty lines, and the page ends without the two empty
    // lines and the question.
    ASSERT_EQ(lines.size(), 35u);
    expect_progress_page(lines, 1, 1, 20);
    for (const auto& line : lines) EXPECT_NE(line, "<?>");
    expect_report_page(s.report(), 20);  // 14 empty rows, then the closing blank
}

TEST(DiameterStudy, FullPages) {
    {
        SCOPED_TRACE("90 sections: one progress page of three groups");
        StudyRun s(90, 2);
        ASSERT_EQ(s.console.lines.size(), 38u);
        expect_progress_page(s.console.lines, 1, 1, 90);
        EXPECT_EQ(s.console.lines[37], "<?>");
        expect_report_page(s.report(), 90);  // rows 1-22 three groups, 23-34 two
    }
    {
        SCOPED_TRACE("136 sections: two progress pages, one report page of four groups");
        StudyRun s(136, 2);
        const auto& lines = s.console.lines;
        ASSERT_EQ(lines.size(), 75u);
        expect_progress_page(lines, 1, 1, 136);
        EXPECT_EQ(lines[37], "<?>");
        expect_progress_page(lines, 38, 91, 136);  // rows 1-16: s and s + 30; 17-30: s
        EXPECT_EQ(lines[72], "");
        EXPECT_EQ(lines[73], "");
        EXPECT_EQ(lines[74], "<?>");
        expect_report_page(s.report(), 136);
    }
}

TEST(DiameterStudy, PrintStartAfterCaseOneAndNothingInTheFinalPass) {
    StudyRun s(1, 1);
    const auto& lines = s.console.lines;
    // The one row, empty rows 2-30, then the print-start time.
    ASSERT_EQ(lines.size(), 35u + 2 + 1 + 15 + 1);
    EXPECT_EQ(lines[2], "       --------------平常時---------------");
    EXPECT_EQ(lines[35], "");
    EXPECT_EQ(lines[36], "");
    EXPECT_EQ(lines[37], "            印刷開始時間  =  12:34:56");
    for (size_t i = 38; i < 53; ++i) EXPECT_EQ(lines[i], "");
    EXPECT_EQ(lines[53], "<?>");

    ScriptedConsole console;
    pna::Run run(console);
    run.tables.control.sizing_flag = 1;
    run.tables.final_pass = 1;
    run.tables.case_no = 1;
    run.tables.network.section_count = 0;
    write_diameter_study(run);  // final pass: no study, no print-start line
    EXPECT_TRUE(console.lines.empty());
}

}  // namespace
}  // namespace pna
