// Whole runs of the driver with a scripted console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "engine/driver.h"
#include "io/report_file.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

using test::run_data;
using test::run_file;

// The header's lines carry commas and asterisks inside fields; only a line that is a lone * ends
// it, and a file without such a line fails in control record 1.
const char* kHeaderWithCommas =
    "control record 1, with commas, and * inside a field\r\n"
    "more notes,*x,x*\r\n"
    "*\r\n";

// The sections after the names of a one-case water-supply file with given node
// flows, two sizes and no pipe types or sizing.
const char* kRestOfFile =
    "unit prices\r\n*\r\n100,5000\r\n150,7000\r\n"
    "network\r\n*\r\n1,2,3,,150,100,0,100,120,0,0,2\r\n2,4,,,100,0,0,80,0,0,1,1\r\n"
    "3,4,,,100,0,0,90,0,0,1,1\r\n4,,,,0,0,0,0,0,0,2,0\r\nE,,,,0,0,0,0,0,0,0,0\r\n"
    "loops\r\n*\r\n1,2,4,3,1\r\nE\r\n"
    "node flows\r\n*\r\n1,20,0\r\n2,12,1.5\r\n3,11,2\r\n4,10,1\r\n";

// Builds a whole data file with CRLF line ends: the header, control record 1, the heading and *
// before record 2, record 2, the names, then the fixed remaining sections.
std::string control(const std::string& rec1, const std::string& rec2, const std::string& names) {
    return std::string(kHeaderWithCommas) + rec1 + "\r\ncontrol record 2\r\n*\r\n" + rec2 +
           "\r\nnames\r\n*\r\n" + names + "\r\n" + kRestOfFile;
}

TEST(Run, ControlRecordsAndNamesEchoedThenClosingStep) {
    // The eleventh field of record 1 is the check flag, here 1, and a last field of 1 sends the
    // report to the file rather than the printer.
    auto r =
        run_data(control("1,0,2,1,1,0,0,0,1,0,1,AB,1", "0.001,50,45,1,0,0", "RIVERSIDE,NORMAL"));
    ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    // The first <?> is the question before the echoed parameters; the second appears because the
    // check flag is 1.
    std::vector<std::string> expected = {
        "",
        "                          水道　農水　併用プログラム  ",
        "",
        "",
        "                          計算開始時間  ＝  12:34:56",
        "",
        "<?>",
        "    業    管    パ    流    管    検    最    経    印    調    チ    配　　結　　",
        "    種    種    イ    量    口    討    小    過    刷    書    エ    管　　果　　",
        "",
        "　　 1　   0     2     1     1     0     0　　 0　　 1　   0　   1　  AB　   1",
        "",
        "    計    高    低    資    雑    減  ",
        "    算    水    水    料    給    圧  ",
        "",
        " 0.001　  50　  45　   1　   0　   0",
        "",
        "<?>",  // check_flag 1: question after the parameters
        "",
        "                   RIVERSIDE 水理計算書",
        "",
    };
    ASSERT_GE(r.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.lines[i], expected[i]) << "line " << i;
    // Closing step: 4 blanks, two times, 16 blanks, the finish notice.
    std::vector<std::string> tail(r.lines.end() - 24, r.lines.end());
    // In the last 24 lines the start and end times sit at offsets 4 and 6, and the finish notice
    // is the very last line.
    EXPECT_EQ(tail[4], "         計算開始時間   =  12:34:56");
    EXPECT_EQ(tail[6], "         計算終了時間   =  12:34:56");
    EXPECT_EQ(tail[22], "");
    EXPECT_EQ(tail[23], "<水理計算を終了します。>");
    EXPECT_TRUE(r.report_exists);
}

TEST(Run, CheckFlagZeroWritesOnlyTheNames) {
    // With the check flag 0 the parameter echo and its second question are left out, so the title
    // follows the first <?> after one blank.
    auto r = run_data(control("1,0,2,1,1,0,0,0,1,0,0,0,1", "0.001,50,45,1,0,0", "P,N"));
    ASSERT_EQ(r.reason, RunEnd::Reason::Normal) << r.diagnostic;
    ASSERT_GE(r.lines.size(), 10u);
    EXPECT_EQ(r.lines[6], "<?>");
    EXPECT_EQ(r.lines[7], "");
    EXPECT_EQ(r.lines[8], "                   P 水理計算書");
    EXPECT_EQ(r.lines[9], "");
}

TEST(Run, MissingDataFileEndsWithoutQuestionOrReport) {
    auto r = run_file("/nonexistent/PNA.DAT");
    EXPECT_EQ(r.reason, RunEnd::Reason::Error);
    ASSERT_EQ(r.dialogs.size(), 1u);
    EXPECT_EQ(r.dialogs[0].message, "エラーが起こったため水理計算を終了します。");
    // Seven lines: the banner up to the error mark, since the run stops before any question is
    // asked.
    EXPECT_EQ(r.lines.size(), 7u);  // banner lines and the error mark
    EXPECT_FALSE(r.report_exists);
    EXPECT_NE(r.diagnostic.find("/nonexistent/PNA.DAT"), std::string::npos);
}

TEST(Run, NoAtTheFirstQuestionCreatesNoReport) {
    // Declining at the first question ends the run before the report file is created; in the next
    // test a Yes opens it first, and the later No leaves it empty.
    auto r =
        run_data(control("1,0,2,1,1,0,0,0,1,0,1,0,1", "0.001,50,45,1,0,0", "P,N"), {Answer::No});
    EXPECT_EQ(r.reason, RunEnd::Reason::Declined);
    EXPECT_FALSE(r.report_exists);
}

TEST(Run, NoAfterTheReportOpenedLeavesAnEmptyReport) {
    auto r = run_data(control("1,0,2,1,1,0,0,0,1,0,1,0,1", "0.001,50,45,1,0,0", "P,N"),
                      {Answer::Yes, Answer::No});
    EXPECT_EQ(r.reason, RunEnd::Reason::Declined);
    EXPECT_TRUE(r.report_exists);
    EXPECT_TRUE(r.report_bytes.empty());
}

TEST(Run, TruncatedFileNamesLineAndSection) {
    auto r = run_data(std::string(kHeaderWithCommas) +
                      "1,0,2,1,1,0,0,0,1,0,0,0,1\r\nhead\r\n*\r\n0.001,50\r\n");
    EXPECT_EQ(r.reason, RunEnd::Reason::Error);
    EXPECT_NE(r.diagnostic.find("7 行目"), std::string::npos) << r.diagnostic;
    EXPECT_NE(r.diagnostic.find("制御レコード2"), std::string::npos) << r.diagnostic;
    EXPECT_TRUE(r.report_exists);
}

TEST(Run, MissingStarEndsThroughTheErrorExit) {
    auto r = run_data("no star here,at all\r\n");
    EXPECT_EQ(r.reason, RunEnd::Reason::Error);
    EXPECT_NE(r.diagnostic.find("制御レコード1"), std::string::npos);
}

TEST(Run, PrinterWithoutPrinterSinkIsAnErrorNotACrash) {
    // A last field of 0 asks for the printer, and this run gives no printer sink.
    auto r = run_data(control("1,0,2,1,1,0,0,0,1,0,0,0,0", "0.001,50,45,1,0,0", "P,N"));
    EXPECT_EQ(r.reason, RunEnd::Reason::Error);
}

// A report sink that fails when the report is closed, as a full disk or a
// printer gone offline does at the end of a run.
class SinkFailingAtClose : public ReportSink {
  public:
    // Lines and page breaks are discarded; only close fails, so the error surfaces at the end of
    // an otherwise normal run.
    void line(const std::string&) override {}
    void new_page() override {}
    void close() override { throw std::runtime_error("印刷を終了できません: テスト"); }
    std::string where() const override { return "テスト"; }
};

TEST(Run, AReportThatCannotBeClosedEndsThroughTheErrorExit) {
    test::TempDir dir;
    std::ofstream(dir / "PNA.DAT", std::ios::binary)
        << control("1,0,2,1,1,0,0,0,1,0,0,0,0", "0.001,50,45,1,0,0", "P,N");
    test::ScriptedConsole console;
    pna::Run run(console);
    test::prepare_run(run, dir.path(), dir / "PNA.DAT");
    // The factory is set after prepare_run and before execute_run, so the printer sink the run
    // opens is the failing one, and its message becomes the diagnostic unchanged.
    run.out.set_printer_factory([] { return std::make_unique<SinkFailingAtClose>(); });
    const RunEnd end = execute_run(run);
    EXPECT_EQ(end.reason, RunEnd::Reason::Error);
    EXPECT_EQ(end.diagnostic, "印刷を終了できません: テスト");
    ASSERT_FALSE(console.dialogs.empty());
    EXPECT_EQ(console.dialogs.back().message, "エラーが起こったため水理計算を終了します。");
}

TEST(Cli, AReportFileOnAFullDiskEndsWithTheErrorStatus) {
    test::TempDir dir;
    std::filesystem::copy_file(test::example_data("minimal"), dir / "PNA.DAT");
    // The report file name is a link to /dev/full, where every write fails for lack of space; that
    // is an error, status 1, not a usage mistake.
    std::filesystem::create_symlink("/dev/full", dir / kReportFileName);
    const test::CliOutcome r = test::run_cli_in(dir.path(), {"--yes", "PNA.DAT"});
    EXPECT_EQ(r.status, 1) << r.how;
    EXPECT_NE(r.err.find("書き込めません"), std::string::npos) << r.err;
}

// The command line: exit status and answers.
int cli(const std::string& args, const std::string& input = "") {
    test::TempDir dir;
    std::string cmd = "cd '" + dir.path().string() + "' && printf '" + input +
                      "' | '" PNA_CLI "' " + args + " >out.txt 2>err.txt";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A run whose report goes to the file starts like a plain program: the printer
// support, the drawing and the xlsx workbooks are modules opened only when
// they are needed.
TEST(Cli, TheProgramLinksNoOptionalLibrary) {
    test::TempDir dir;
    // ldd lists the shared libraries the program loads at start; each optional name is matched as
    // a substring, so any Qt library counts.
    const std::string cmd = "ldd '" PNA_CLI "' > '" + (dir / "ldd.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string libs = test::read_bytes(dir / "ldd.txt");
    EXPECT_NE(libs.find("libc.so"), std::string::npos) << libs;
    for (const char* optional : {"Qt", "xlsxwriter", "libxml2", "libzip"})
        EXPECT_EQ(libs.find(optional), std::string::npos) << optional << "\n" << libs;
}

TEST(Cli, ExitStatus) {
    std::string minimal = test::example_data("minimal");
    // Statuses: 0 for a finished run, answered by --yes or typed; 2 when declined by n or by end
    // of input; 1 for an error; 64 for an unknown option or two data files.
    EXPECT_EQ(cli("--yes '" + minimal + "'"), 0);
    EXPECT_EQ(cli("'" + minimal + "'", "\\n\\nyes\\n\\n\\n\\n\\n\\n\\n\\n"), 0);
    EXPECT_EQ(cli("'" + minimal + "'", "n\\n"), 2);
    EXPECT_EQ(cli("'" + minimal + "'", ""), 2);  // end of input answers いいえ
    EXPECT_EQ(cli("--yes /nonexistent/PNA.DAT"), 1);
    EXPECT_EQ(cli("--bogus"), 64);
    EXPECT_EQ(cli("a b"), 64);
    EXPECT_EQ(cli("--help"), 0);
}

}  // namespace
}  // namespace pna
