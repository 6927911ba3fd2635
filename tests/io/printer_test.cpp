// The printed report: pages as a PDF, read back with pdftotext.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

#include "io/qt/gui_application.h"
#include "io/qt/printer_sink.h"
#include "io/text.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

using test::ScriptedConsole;
using test::TempDir;

// Painting text needs a Qt GUI application for the whole test program.
class QtPrinting : public ::testing::Environment {
  public:
    void SetUp() override { app_ = qtgui::ensure_gui_application(); }
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QGuiApplication> app_;
};
[[maybe_unused]] ::testing::Environment* const qt_printing =
    ::testing::AddGlobalTestEnvironment(new QtPrinting);

using test::command_output;

struct Word {
    double x, y;  // left and top edge, in points
    std::string text;
};

// The height of an A4 landscape sheet, in points, and the top of its footer
// band: the printable area ends a margin above the edge.
constexpr double kSheetHeight = 595.28;
constexpr double kFooterTop = kSheetHeight - qtprint::kMarginPoints - qtprint::kFooterPoints;

// The words on each page of a PDF, as pdftotext finds them: those of the
// report (footer = false) or those of the footer band.
std::vector<std::vector<Word>> pdf_words(const std::filesystem::path& pdf, bool footer = false) {
    std::string html = command_output("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    auto attr = [](const std::string& tag, const std::string& name) {
        auto p = tag.find(name + "=\"");
        return p == std::string::npos ? 0.0 : std::atof(tag.c_str() + p + name.size() + 2);
    };
    auto unescape = [](std::string w) {
        const std::pair<const char*, const char*> ents[] = {
            {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
        for (auto [e, c] : ents)
            for (size_t p; (p = w.find(e)) != std::string::npos;) w.replace(p, std::strlen(e), c);
        return w;
    };
    std::vector<std::vector<Word>> pages;
    for (size_t p = 0; (p = html.find('<', p)) != std::string::npos;) {
        size_t close = html.find('>', p);
        std::string tag = html.substr(p, close - p + 1);
        if (tag.rfind("<page ", 0) == 0) {
            pages.emplace_back();
        } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
            size_t end = html.find("</word>", close);
            Word w{attr(tag, "xMin"), attr(tag, "yMin"),
                   unescape(html.substr(close + 1, end - close - 1))};
            if ((w.y >= kFooterTop) == footer) pages.back().push_back(w);
        }
        p = close;
    }
    return pages;
}

// The lines of each page rebuilt from where its words stand: a word starts
// at the display column and on the line its top left corner falls on, so
// lines and columns are those the printer sink put on paper.
std::vector<std::vector<std::string>> pdf_pages(const std::filesystem::path& pdf,
                                                bool footer = false, double left = 0) {
    std::vector<std::vector<std::string>> pages;
    for (auto words : pdf_words(pdf, footer)) {
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
            return std::tie(a.y, a.x) < std::tie(b.y, b.x);
        });
        std::vector<std::string> lines;
        for (const Word& w : words) {
            auto row = footer ? size_t{0}
                              : static_cast<size_t>(std::llround((w.y - qtprint::kMarginPoints) /
                                                                 qtprint::kLinePitch));
            auto column = std::max<long long>(
                0, std::llround((w.x - qtprint::kMarginPoints - left) / qtprint::kColumnPoints));
            if (lines.size() <= row) lines.resize(row + 1);
            lines[row] +=
                blanks(column - static_cast<long long>(display_width(lines[row]))) + w.text;
        }
        pages.push_back(lines);
    }
    return pages;
}

int pdf_page_count(const std::filesystem::path& pdf) {
    std::string info = command_output("pdfinfo '" + pdf.string() + "'");
    auto p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
}

// Written lines as they read on paper: a full-width blank is two columns of
// nothing, blanks at the end of a line or of the page vanish.
std::vector<std::string> on_paper(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (std::string l : lines) {
        for (size_t p; (p = l.find("　")) != std::string::npos;) l.replace(p, 3, "  ");
        while (!l.empty() && l.back() == ' ') l.pop_back();
        out.push_back(l);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

struct PrinterRun {
    TempDir dir;
    ScriptedConsole console;
    OutputChannel out{console};
    std::filesystem::path pdf = dir / "report.pdf";
    explicit PrinterRun(qtprint::PrintOptions options = {}) {
        out.set_workdir(dir.path());
        out.set_output_dest(0);
        out.set_printer_factory(qtprint::make_printer_factory(out, pdf, options));
    }
};

// The footer's text on each sheet, words joined by one blank.
std::vector<std::string> footers(const std::filesystem::path& pdf) {
    std::vector<std::string> out;
    for (auto words : pdf_words(pdf, true)) {
        std::sort(words.begin(), words.end(),
                  [](const Word& a, const Word& b) { return a.x < b.x; });
        std::string line;
        for (const Word& w : words) line += (line.empty() ? "" : " ") + w.text;
        out.push_back(line);
    }
    return out;
}

// Each sheet ends with the names given when its page ended and "n / N"; a
// binding margin moves the whole sheet right and leaves the columns as they were.
TEST(Printer, FooterNamesTheCaseAndNumbersTheSheets) {
    std::string footer = "事業名: 若葉台　　ケース名: 現況";
    qtprint::PrintOptions options;
    options.footer = [&footer] { return footer; };
    options.binding_mm = 25.4;  // one inch: 72 points
    PrinterRun r(options);
    r.out.report_open();
    r.out.report_line("  給水量調書");
    r.out.report_new_page();
    footer = "事業名: 若葉台　　ケース名: 計画";
    r.out.report_line("  口径検討");
    r.out.report_new_page();
    r.out.report_line("  概算工事費");
    r.out.report_close();
    EXPECT_EQ(footers(r.pdf), (std::vector<std::string>{"事業名: 若葉台 ケース名: 現況 1 / 3",
                                                        "事業名: 若葉台 ケース名: 計画 2 / 3",
                                                        "事業名: 若葉台 ケース名: 計画 3 / 3"}));
    auto pages = pdf_pages(r.pdf, false, 72.0);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1], on_paper({"  口径検討"}));
    // The footer starts at the binding margin too.
    auto words = pdf_words(r.pdf, true);
    ASSERT_FALSE(words[0].empty());
    EXPECT_NEAR(words[0][0].x, qtprint::kMarginPoints + 72.0, 1.0);
}

TEST(Printer, PagesColumnsAndJapaneseSurviveThePrintedReport) {
    PrinterRun r;
    r.out.report_open();
    ASSERT_EQ(r.console.lines.size(), 1u);
    EXPECT_EQ(r.console.lines[0], "報告書の出力先: " + r.pdf.string());

    // The widest line: 132 display columns, full-width and half-width text,
    // a column of numbers at its right edge.
    std::string widest = "  節点  ｶﾅ  管種" + std::string(100, '-');
    widest += blanks(132 - 8 - static_cast<long long>(display_width(widest))) + "12345.67";
    ASSERT_EQ(display_width(widest), 132u);
    std::vector<std::string> page1 = {"A1     水理計算書", widest, "  全角　空白  123.45",
                                      "0.001  50"};
    for (const auto& l : page1) r.out.report_line(l);
    r.out.report_new_page();
    r.out.report_blank();
    r.out.report_tab_line(10, "口径検討 P2");
    r.out.report_new_page();
    r.out.report_line_tab("概算工事費", 40, "P3");
    r.out.report_close();

    EXPECT_EQ(pdf_page_count(r.pdf), 3);  // two page ejects
    auto pages = pdf_pages(r.pdf);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], on_paper(page1));
    EXPECT_EQ(pages[1], on_paper({"", blanks(9) + "口径検討 P2"}));
    // "概算工事費" takes columns 1 to 10; "P3" starts at column 40.
    EXPECT_EQ(pages[2], on_paper({"概算工事費" + blanks(29) + "P3"}));
}

// Ejects with no line since the last one, as when a table ends exactly on a
// full page and the report's last eject follows: no empty sheet anywhere.
TEST(Printer, EjectsWithoutLinesLeaveNoEmptySheet) {
    PrinterRun r;
    r.out.report_open();
    r.out.report_new_page();  // before any line
    r.out.report_line("給水量調書 P1");
    r.out.report_new_page();  // page full
    r.out.report_new_page();  // the table's closing eject
    r.out.report_blank();
    r.out.report_line("概算工事費 P2");
    r.out.report_new_page();  // the report's last eject
    r.out.report_close();
    EXPECT_EQ(pdf_page_count(r.pdf), 2);
    auto pages = pdf_pages(r.pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], on_paper({"給水量調書 P1"}));
    EXPECT_EQ(pages[1], on_paper({"", "概算工事費 P2"}));
}

TEST(Printer, AnOverlongPageIsShrunkNotClippedNorSplit) {
    PrinterRun r;
    r.out.report_open();
    // 46 lines of 12 points fit on the page; 60 must still all be there.
    for (int i = 1; i <= 60; ++i) r.out.report_line("line " + std::to_string(i));
    r.out.report_close();
    EXPECT_EQ(pdf_page_count(r.pdf), 1);
    auto pages = pdf_words(r.pdf);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> lines;  // the words of each line, top to bottom
    double last_y = -100;
    for (const Word& w : pages[0]) {
        if (std::abs(w.y - last_y) > 1) lines.emplace_back();
        last_y = w.y;
        lines.back() += (lines.back().empty() ? "" : " ") + w.text;
    }
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(lines.back(), "line 60");
    EXPECT_LT(pages[0].back().y, 595.0 - qtprint::kMarginPoints);  // inside the page
}

TEST(Printer, ClosingBeforeAnyLineEndsAnEmptyDocument) {
    PrinterRun r;
    r.out.report_open();
    r.out.report_close();
    EXPECT_EQ(pdf_page_count(r.pdf), 1);
    auto pages = pdf_pages(r.pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].empty());
}

TEST(Printer, AFileThatCannotBeWrittenFailsWhenTheReportOpens) {
    ScriptedConsole console;
    OutputChannel out(console);
    out.set_output_dest(2);
    out.set_printer_factory(qtprint::make_printer_factory(out, "/nonexistent/folder/report.pdf"));
    EXPECT_THROW(out.report_open(), std::runtime_error);
}

// The command line prints through the same sink: without a printer the pages
// go to "出力結果.pdf" in the working folder, --printer-pdf sends them anywhere.
TEST(Printer, CommandLineWithoutPrinterWritesThePdfInTheWorkingFolder) {
    TempDir dir;
    std::ifstream in(test::example_data("minimal"), std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    std::string text = data.str();
    auto p = text.find("1,0,2,1,1,0,0,0,1,0,1,0,1");
    ASSERT_NE(p, std::string::npos);
    text.replace(p, 25, "1,0,2,1,1,0,0,0,1,0,1,0,0");  // result item 0: the printer
    std::ofstream(dir / "PNA.DAT", std::ios::binary) << text;

    std::string cd = "cd '" + dir.path().string() +
                     "' && env -u DISPLAY CUPS_SERVER=/nonexistent/cups.sock '" PNA_CLI "' --yes";
    std::string out = command_output(cd + " PNA.DAT 2>/dev/null");
    EXPECT_NE(out.find("報告書の出力先: ./出力結果.pdf"), std::string::npos) << out;
    EXPECT_GE(pdf_page_count(dir / "出力結果.pdf"), 1);

    // Without a runtime folder set, Qt says nothing on standard error.
    const std::string err =
        command_output("cd '" + dir.path().string() +
                       "' && env -u DISPLAY -u XDG_RUNTIME_DIR "
                       "CUPS_SERVER=/nonexistent/cups.sock '" PNA_CLI
                       "' --yes --printer-pdf quiet.pdf PNA.DAT 2>&1 >/dev/null");
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
    EXPECT_EQ(pdf_page_count(dir / "quiet.pdf"), pdf_page_count(dir / "出力結果.pdf"));

    out = command_output(cd + " --printer-pdf other.pdf PNA.DAT 2>/dev/null");
    EXPECT_NE(out.find("報告書の出力先: other.pdf"), std::string::npos) << out;
    EXPECT_EQ(pdf_page_count(dir / "other.pdf"), pdf_page_count(dir / "出力結果.pdf"));
}

// Every example project printed: no sheet without text, neither after a table
// that ends on a full page nor at the end of the report.
TEST(Printer, EveryPrintedPageOfTheExamplesHasText) {
    for (const char* name : {"agricultural", "minimal", "sizing", "water-supply"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        std::ifstream in(test::example_data(name), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        // Control record 1 is the line after the first "*": its last item 0
        // sends the report to the printer.
        auto star = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind('*', 0) == 0; });
        ASSERT_TRUE(star != lines.end() && star + 1 != lines.end());
        std::string& record = *(star + 1);
        record = record.substr(0, record.rfind(',') + 1) + "0";
        std::ofstream data(dir / "PNA.DAT", std::ios::binary);
        for (const auto& l : lines) data << l << "\n";
        data.close();
        command_output("cd '" + dir.path().string() +
                       "' && env -u DISPLAY CUPS_SERVER=/nonexistent/cups.sock '" PNA_CLI
                       "' --yes --printer-pdf out.pdf PNA.DAT >/dev/null 2>&1");
        const auto pages = pdf_words(dir / "out.pdf");
        ASSERT_GE(pages.size(), 2u);
        EXPECT_EQ(static_cast<int>(pages.size()), pdf_page_count(dir / "out.pdf"));
        const auto feet = footers(dir / "out.pdf");
        ASSERT_EQ(feet.size(), pages.size());
        const std::string total = " / " + std::to_string(pages.size());
        for (size_t p = 0; p < pages.size(); ++p) {
            EXPECT_FALSE(pages[p].empty()) << "page " << p + 1;
            // The footer names the project and ends with the sheet's number.
            EXPECT_EQ(feet[p].rfind("事業名: ", 0), 0u) << feet[p];
            const std::string number = std::to_string(p + 1) + total;
            EXPECT_EQ(feet[p].substr(feet[p].size() - std::min(feet[p].size(), number.size())),
                      number);
        }
    }
}

}  // namespace
}  // namespace pna
