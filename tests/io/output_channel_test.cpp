/*
 * Tests OutputChannel against a scripted console. It covers the progress list's capacity and
 * scrolling, and the report file's bytes, line endings and column padding. It also covers when
 * held report lines reach the disk, write failures on a full device, and the continue and error
 * dialogs that end a run by throwing RunEnd.
 */
#include "io/output_channel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "io/report_file.h"
#include "support/files.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

using test::ScriptedConsole;
using test::TempDir;

TEST(ProgressList, KeepsEightyLinesAndShowsTheNewest24) {
    ScriptedConsole console;
    OutputChannel out(console);
    for (int i = 1; i <= 23; ++i) out.put_progress(std::to_string(i));
    EXPECT_EQ(out.progress().first_visible(), 0);
    out.put_progress("24");  // more than 23 lines: first visible = 24 - 24
    EXPECT_EQ(out.progress().first_visible(), 0);
    out.put_progress("25");
    // With 25 lines and 24 rows in view, the first visible index is 25 - 24 = 1.
    EXPECT_EQ(out.progress().first_visible(), 1);
    for (int i = 26; i <= 81; ++i) out.put_progress(std::to_string(i));
    // The list holds at most 80 lines, so the 81st drops the oldest, and the first visible index
    // becomes 80 - 24 = 56.
    EXPECT_EQ(out.progress().count(), 80);
    EXPECT_EQ(out.progress().line(0), "2");  // the 81st line removed the first
    EXPECT_EQ(out.progress().line(79), "81");
    EXPECT_EQ(out.progress().first_visible(), 56);  // lines 56..79 in view, newest at the bottom
}

TEST(Report, FileSinkWritesCp932CrLfAndNoPageBreaks) {
    TempDir dir;
    ScriptedConsole console;
    OutputChannel out(console);
    out.set_workdir(dir.path());
    // Destination 1 sends the report to the file named kReportFileName in the working folder.
    out.set_output_dest(1);
    std::filesystem::path p = dir / kReportFileName;
    // A stale report is written first, so the comparison also shows that report_open replaces the
    // file rather than appending to it.
    std::ofstream(p) << "old report";
    out.report_open();
    out.report_line("節点A");
    // A page eject writes nothing to the file: no break appears between the first line and the
    // blank line.
    out.report_new_page();
    out.report_blank();
    // Column 5 means four blanks before the text; column 0 adds none, as the next line shows.
    out.report_tab_line(5, "X");
    out.report_tab_line(0, "Y");
    out.report_line_tab("水理", 10, "P1");               // width 4, next column 5: blanks to 10
    out.report_line_tab(std::string(50, 'a'), 30, "S");  // past the column: next line at 30
    out.report_line_tab("abcdefghi", 10, "T");           // exactly at the column: no blank
    out.report_close();
    std::string bytes = test::read_bytes(p);
    std::string expected =
        "\x90\xDF\x93\x5F"
        "A\r\n"
        "\r\n"
        "    X\r\n"
        "Y\r\n"
        "\x90\x85\x97\x9D     P1\r\n" +
        std::string(50, 'a') + "\r\n" + std::string(29, ' ') + "S\r\n" + "abcdefghiT\r\n";
    EXPECT_EQ(bytes, expected);
}

// The file holds lines back and writes them out in blocks, but always before a
// question and at the close; a full disk is an error, never a normal end.
TEST(Report, FileSinkWritesEverythingBeforeAQuestionAndAtTheClose) {
    TempDir dir;
    ScriptedConsole console;
    OutputChannel out(console);
    out.set_workdir(dir.path());
    out.set_output_dest(1);
    out.report_open();
    out.report_line("abc");
    out.report_line("節点");
    // Asking a question forces the held lines out, so both lines are on disk before any close.
    out.ask("Q", DialogKind::YesNo, "C");
    const std::string first = "abc\r\n\x90\xDF\x93\x5F\r\n";
    EXPECT_EQ(test::read_bytes(dir / kReportFileName), first);
    // Enough lines to fill several blocks, then the close.
    std::string rest;
    for (int i = 0; i < 20000; ++i) {
        out.report_line("line " + std::to_string(i));
        rest += "line " + std::to_string(i) + "\r\n";
    }
    // report_finish writes the last partial block, and the file must then equal the first two
    // lines followed by every numbered line in order.
    out.report_finish();
    EXPECT_EQ(test::read_bytes(dir / kReportFileName), first + rest);
}

TEST(Report, AFullDiskFailsTheFlushAndTheClose) {
    {
        // /dev/full accepts the open but fails every write, so the held line fails only when it is
        // flushed.
        ReportFile f("/dev/full");
        f.line("abc");
        EXPECT_THROW(f.flush(), std::runtime_error);
    }
    // A second file checks that close, which writes what is still held, throws too, with a message
    // containing 書き込めません.
    ReportFile f("/dev/full");
    f.line("abc");
    try {
        f.close();
        FAIL() << "a close that cannot write must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("書き込めません"), std::string::npos) << e.what();
    }
}

TEST(Report, ReportCloseBeforeOpenDoesNothing) {
    ScriptedConsole console;
    OutputChannel out(console);
    // Closing with no report open must not throw, and it leaves no report open.
    out.report_close();
    EXPECT_FALSE(out.report_is_open());
}

TEST(Dialogs, ConfirmContinueAndErrorExit) {
    // The answers are used in order: the first confirmation gets Yes and the second gets No.
    ScriptedConsole console({Answer::Yes, Answer::No});
    OutputChannel out(console);
    out.confirm_continue();  // はい: the run goes on
    try {
        out.confirm_continue();
        FAIL() << "いいえ must end the run";
    } catch (const RunEnd& e) {
        EXPECT_EQ(e.reason, RunEnd::Reason::Declined);
    }
    try {
        out.error_exit("原因");
        FAIL();
    } catch (const RunEnd& e) {
        EXPECT_EQ(e.reason, RunEnd::Reason::Error);
        EXPECT_EQ(e.diagnostic, "原因");
    }
    // Two confirmations and the error notice make three dialogs; error_exit shows an OK dialog and
    // records its diagnostic separately.
    ASSERT_EQ(console.dialogs.size(), 3u);
    EXPECT_EQ(console.dialogs[0].message, "処理を続行しますか。");
    EXPECT_EQ(console.dialogs[0].kind, DialogKind::YesNo);
    EXPECT_EQ(console.dialogs[0].caption, "水理計算");
    EXPECT_EQ(console.dialogs[2].message, "エラーが起こったため水理計算を終了します。");
    EXPECT_EQ(console.dialogs[2].kind, DialogKind::Ok);
    EXPECT_EQ(console.diagnostics, std::vector<std::string>{"原因"});
}

}  // namespace
}  // namespace pna
