// The workbook form of the data file: both round trips over every example and
// data file fixture that runs, the diagnostics of typical spreadsheet mistakes,
// a workbook saved by another spreadsheet program, and the command line.
#include "prep/workbook/workbook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/text.h"
#include "prep/check/quiet_read.h"
#include "prep/workbook/csv_book.h"
#include "prep/workbook/xlsx_book.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/package.h"
#include "support/runner.h"
#include "support/scripted_console.h"

namespace pna::prep {
namespace {

namespace fs = std::filesystem;

Book book_of(const fs::path& data) {
    return book_from_data(read_quietly_file(data)).book;
}

// Runs the command line on `input` (copied into a fresh folder) and returns the
// exit status and the report bytes up to its warnings block, whose places name
// the lines of the file or the cells of the book that was read.
std::pair<int, std::string> run_report(const fs::path& input, const std::string& name) {
    test::TempDir dir;
    fs::copy_file(input, dir / name);
    const test::CliOutcome r = test::run_cli_in(dir.path(), {"--yes", name});
    std::string report = test::read_bytes(dir / "出力結果.txt");
    const size_t block = report.find(utf8_to_cp932("＊＊＊ 警告 ＊＊＊"));
    if (block != std::string::npos) report.resize(report.rfind("\r\n\r\n", block));
    return {r.status, report};
}

std::string describe(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

// Every data file that runs to its end: data file -> workbook -> data file
// gives the same report byte for byte, the workbook itself runs to the same
// report, and the book survives xlsx, CSV and a trip through the data file.
TEST(Workbook, RoundTripsOfEveryDataFileThatRuns) {
    int checked = 0;
    for (const test::PinnedData& pinned : test::pinned_data_files()) {
        const fs::path& data = pinned.data;
        SCOPED_TRACE(data.string());
        auto [status, report] = run_report(data, "PNA.DAT");
        if (status != 0) continue;
        ++checked;
        const BookFromData from = book_from_data(read_quietly_file(data));
        EXPECT_TRUE(from.warnings.empty()) << describe(from.warnings);

        test::TempDir dir;
        write_xlsx(from.book, dir / "book.xlsx");
        const Book xlsx = read_xlsx(dir / "book.xlsx");
        write_csv_dir(from.book, dir / "csv", false);
        const Book csv = read_csv_dir(dir / "csv");
        ASSERT_EQ(xlsx.sheets.size(), from.book.sheets.size());
        for (size_t i = 0; i < xlsx.sheets.size(); ++i) {
            EXPECT_EQ(xlsx.sheets[i].name, from.book.sheets[i].name);
            EXPECT_EQ(xlsx.sheets[i].rows, from.book.sheets[i].rows) << xlsx.sheets[i].name;
            EXPECT_EQ(csv.sheets[i].rows, from.book.sheets[i].rows) << csv.sheets[i].name;
        }

        const DataFromBook back = data_from_book(xlsx);
        ASSERT_TRUE(back.problems.empty()) << describe(back.problems);
        EXPECT_TRUE(back.warnings.empty()) << describe(back.warnings);
        {
            std::string crlf;
            for (char c : back.data_text)
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            std::ofstream(dir / "BACK.DAT", std::ios::binary) << utf8_to_cp932(crlf);
        }
        auto [back_status, back_report] = run_report(dir / "BACK.DAT", "PNA.DAT");
        EXPECT_EQ(back_status, 0);
        EXPECT_TRUE(back_report == report) << "the report of the converted data file differs";
        auto [book_status, book_report] = run_report(dir / "book.xlsx", "BOOK.xlsx");
        EXPECT_EQ(book_status, 0);
        EXPECT_TRUE(book_report == report) << "the report of the workbook run differs";

        // Workbook -> data file -> workbook keeps every value.
        const Book again = book_from_data(read_quietly_text(back.data_text)).book;
        ASSERT_EQ(again.sheets.size(), from.book.sheets.size());
        for (size_t i = 0; i < again.sheets.size(); ++i)
            EXPECT_EQ(again.sheets[i].rows, from.book.sheets[i].rows) << again.sheets[i].name;
    }
    EXPECT_GE(checked, 5);  // the four examples and the valve route at least
}

// The 管網 sheet of the minimal example: counts that only size a table are
// left out, the in and out counts stay, a text column stays text.
TEST(Workbook, NetworkSheetHoldsOneRowPerRecord) {
    const Book b = book_of(test::example_data("minimal"));
    const Sheet* net = b.find("管網");
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->rows.size(), 6u);  // title, headings, four nodes ("E" is not a row)
    EXPECT_EQ(net->rows[0][0].text, "管網データ");
    EXPECT_EQ(net->rows[1].back().text, "既設3");
    // 1,2,3,,150,100,0,100,120,0,0,2
    const Row& first = net->rows[2];
    EXPECT_EQ(first[0], Cell::of_text("1"));
    EXPECT_EQ(first[3], Cell{});
    EXPECT_EQ(first[4], Cell::of_number(150));
    EXPECT_EQ(first[11], Cell::of_number(2));
    const Sheet* control = b.find("制御");
    ASSERT_NE(control, nullptr);
    for (const Row& r : control->rows)
        for (const char* derived : {"管種", "パイ", "資料", "雑給", "減圧"})
            EXPECT_FALSE(!r.empty() && r[0].text == derived) << derived;
}

// A table titled with a section's name stands on that section's sheet, in
// every example: the sheet a section belongs to has one home, which the data
// tables of the window follow as well.
TEST(Workbook, SectionsStandOnTheirSheets) {
    int titled = 0;
    for (const char* example : {"minimal", "water-supply", "agricultural", "sizing"}) {
        SCOPED_TRACE(example);
        for (const Sheet& sheet : book_of(test::example_data(example)).sheets)
            for (const Row& row : sheet.rows) {
                DataSection s{};
                if (row.size() != 1 || !section_of_name(row[0].text, s)) continue;
                EXPECT_EQ(sheet_of_section(s), sheet.name) << row[0].text;
                ++titled;
            }
    }
    EXPECT_GE(titled, 20);
}

// Numbers go into the data file in their shortest exact decimal form.
TEST(Workbook, NumberText) {
    EXPECT_EQ(number_text(0.001), "0.001");
    EXPECT_EQ(number_text(150.0), "150");
    EXPECT_EQ(number_text(-2.5), "-2.5");
    EXPECT_EQ(number_text(-0.0), "0");
    EXPECT_EQ(number_text(1e20), "100000000000000000000");  // never 1e+20
    EXPECT_EQ(number_text(0.1 + 0.2), "0.30000000000000004");
}

Cell* find_cell(Book& b, const std::string& sheet, const std::string& first, size_t col) {
    for (Sheet& s : b.sheets)
        if (s.name == sheet)
            for (Row& r : s.rows)
                if (!r.empty() && r[0].kind == Cell::Kind::Text && r[0].text == first &&
                    col < r.size())
                    return &r[col];
    return nullptr;
}

// Typical spreadsheet mistakes: each diagnostic names the sheet, the row and
// the column heading.
TEST(Workbook, MistakesNameSheetRowAndColumn) {
    struct Case {
        const char* what;
        std::function<void(Book&)> spoil;
        const char* expected;  // a problem or warning containing this
        bool is_problem;
    };
    const std::vector<Case> cases = {
        {"a text in a number cell",
         [](Book& b) { *find_cell(b, "管網", "2", 4) = Cell::of_text("１００"); },
         "管網 シート 4 行「口径1(mm)」: 数値ではありません (\"１００\")", true},
        {"an empty required cell", [](Book& b) { *find_cell(b, "節点", "3", 1) = Cell{}; },
         "節点 シート 5 行「ＧＨ(m)」: 値が空です", true},
        {"a node in 節点 that 管網 lacks",
         [](Book& b) { *find_cell(b, "節点", "4", 0) = Cell::of_text("5"); },
         "節点 シート 6 行「節点」: 節点 5 は管網シートにありません", true},
        {"and the node it replaced has no row",
         [](Book& b) { *find_cell(b, "節点", "4", 0) = Cell::of_text("5"); },
         "節点 シート: 管網シート 6 行の節点 4 の行がありません", true},
        {"a loop row that does not close",
         [](Book& b) { *find_cell(b, "管網構成", "1", 2) = Cell::of_text("3"); },
         "管網構成 シート 3 行「節点3」: 2 - 3 の管路が管網シートにありません", false},
        {"a gap in a loop row", [](Book& b) { *find_cell(b, "管網構成", "1", 2) = Cell{}; },
         "管網構成 シート 3 行「節点4」: 前の欄が空です", true},
        {"a required column renamed",
         [](Book& b) { *find_cell(b, "管網", "節点", 11) = Cell::of_text("OUT"); },
         "管網 シート 2 行: 表「管網データ」に列「出」がありません", true},
        // What a spreadsheet holds besides numbers and texts is named.
        {"a true/false in a number cell",
         [](Book& b) { *find_cell(b, "節点", "3", 1) = Cell::of(Cell::Kind::Bool, "TRUE"); },
         "節点 シート 5 行「ＧＨ(m)」: 真偽値 (TRUE) です", true},
        {"a date in a number cell",
         [](Book& b) { *find_cell(b, "節点", "3", 1) = Cell::of(Cell::Kind::Date, "45000"); },
         "節点 シート 5 行「ＧＨ(m)」: 日付・時刻の書式のセルです", true},
        {"an error value",
         [](Book& b) { *find_cell(b, "管網", "2", 4) = Cell::of(Cell::Kind::Error, "#REF!"); },
         "管網 シート 4 行「口径1(mm)」: エラー値 #REF! です", true},
        {"a formula without its result",
         [](Book& b) { *find_cell(b, "管網", "2", 4) = Cell::of(Cell::Kind::Formula, "=E3*2"); },
         "管網 シート 4 行「口径1(mm)」: 式 =E3*2 の計算結果が保存されていません", true},
        {"a number out of range",
         [](Book& b) { *find_cell(b, "管網", "2", 4) = Cell::of(Cell::Kind::BadNumber, "1e400"); },
         "管網 シート 4 行「口径1(mm)」: 数値として読めないか範囲外です (\"1e400\")", true},
        {"an error value for a node name",
         [](Book& b) { *find_cell(b, "管網", "2", 1) = Cell::of(Cell::Kind::Error, "#N/A"); },
         "管網 シート 4 行「後続点1」: エラー値 #N/A です", true},
        {"an unknown control item",
         [](Book& b) { *find_cell(b, "制御", "経過", 0) = Cell::of_text("経過時間"); },
         "制御 シート 8 行「項目」: 不明な項目 \"経過時間\"", true},
    };
    const Book good = book_of(test::example_data("minimal"));
    ASSERT_TRUE(data_from_book(good).problems.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b = good;
        c.spoil(b);
        const DataFromBook d = data_from_book(b);
        const auto& list = c.is_problem ? d.problems : d.warnings;
        EXPECT_TRUE(std::any_of(
            list.begin(), list.end(),
            [&](const std::string& s) { return s.find(c.expected) != std::string::npos; }))
            << "expected: " << c.expected << "\nproblems:\n"
            << describe(d.problems) << "warnings:\n"
            << describe(d.warnings);
    }
}

// The 既設 columns of the 管網 sheet: the marks a spreadsheet user types name
// the pipes that keep their diameters in a design, outside the data text.
TEST(Workbook, ExistingColumnsMarkPipesOutsideTheDataText) {
    const Book plain = book_of(test::example_data("minimal"));
    const DataFromBook unmarked = data_from_book(plain);
    ASSERT_TRUE(unmarked.problems.empty());
    EXPECT_TRUE(unmarked.existing_pipes.empty());
    const Row& heads = plain.find("管網")->rows[1];
    const size_t col = static_cast<size_t>(
        std::find(heads.begin(), heads.end(), Cell::of_text("既設1")) - heads.begin());
    ASSERT_EQ(col + 3, heads.size());
    // Node 1's row: 1,2,3,, (successors 2 and 3, the third slot empty).
    auto read_marked = [&](size_t slot, const Cell& mark) {
        Book b = plain;
        for (Row& r : b.sheets[static_cast<size_t>(
                                   std::find_if(b.sheets.begin(), b.sheets.end(),
                                                [](const Sheet& s) { return s.name == "管網"; }) -
                                   b.sheets.begin())]
                          .rows)
            if (!r.empty() && r[0] == Cell::of_text("1")) {
                r.resize(col + 3);
                r[col + slot - 1] = mark;
            }
        return data_from_book(b);
    };
    using Pipes = std::vector<PipeEnds>;
    const struct {
        Cell mark;
        Pipes pipes;
    } marks[] = {
        {Cell::of_number(1), {{"1", "2"}}},
        {Cell::of_text("○"), {{"1", "2"}}},
        {Cell::of(Cell::Kind::Bool, "TRUE"), {{"1", "2"}}},
        {Cell::of_text("ＴＲＵＥ"), {{"1", "2"}}},
        {Cell::of_number(0), {}},
        {Cell::of(Cell::Kind::Bool, "FALSE"), {}},
        {Cell{}, {}},
    };
    for (const auto& m : marks) {
        SCOPED_TRACE(m.mark.text + number_text(m.mark.number));
        const DataFromBook d = read_marked(1, m.mark);
        EXPECT_TRUE(d.problems.empty()) << describe(d.problems);
        EXPECT_EQ(d.existing_pipes, m.pipes);
        EXPECT_EQ(d.data_text, unmarked.data_text);  // the data file has no such field
    }
    const struct {
        size_t slot;
        Cell mark;
        const char* problem;
    } mistakes[] = {
        {1, Cell::of_text("x"), "管網 シート 3 行「既設1」: 既設の印として読めません (\"x\""},
        {1, Cell::of_number(2), "管網 シート 3 行「既設1」: 既設の印として読めません (\"2\""},
        {3, Cell::of_number(1),
         "管網 シート 3 行「既設3」: 後続点3 が空の管路に既設の印があります"},
    };
    for (const auto& m : mistakes) {
        const DataFromBook d = read_marked(m.slot, m.mark);
        ASSERT_EQ(d.problems.size(), 1u) << describe(d.problems);
        EXPECT_NE(d.problems[0].find(m.problem), std::string::npos) << d.problems[0];
    }
    // The book of a data file keeps the marks it is given, through xlsx too.
    test::TempDir dir;
    write_xlsx(book_from_data(read_quietly_file(test::example_data("minimal")), {{"1", "3"}}).book,
               dir / "marked.xlsx");
    const DataFromBook back = data_from_book(read_xlsx(dir / "marked.xlsx"));
    EXPECT_EQ(back.existing_pipes, (Pipes{{"1", "3"}}));
    EXPECT_EQ(back.data_text, unmarked.data_text);
    // A mark for a pipe the records do not hold (its ends renamed since) is
    // said, not dropped silently; the pipe marked twice is marked once.
    const BookFromData renamed = book_from_data(read_quietly_file(test::example_data("minimal")),
                                                {{"1", "3"}, {"1", "3"}, {"1", "9"}});
    ASSERT_EQ(renamed.warnings.size(), 1u) << describe(renamed.warnings);
    EXPECT_NE(renamed.warnings[0].find("既設の管路 1-9 が管網データにない"), std::string::npos)
        << renamed.warnings[0];
    EXPECT_EQ(data_from_book(renamed.book).existing_pipes, (Pipes{{"1", "3"}}));
}

// A finding of the check that names a second place names it as a sheet row
// too, never as a line of the text made from the book.
TEST(Workbook, CheckFindingsNameOtherPlacesAsSheetRows) {
    Book b = book_of(test::example_data("minimal"));
    Row* upstream = nullptr;
    Row* downstream = nullptr;
    for (Sheet& s : b.sheets)
        if (s.name == "管網")
            for (Row& r : s.rows) {
                if (!r.empty() && r[0] == Cell::of_text("2")) upstream = &r;
                if (!r.empty() && r[0] == Cell::of_text("4")) downstream = &r;
            }
    ASSERT_TRUE(upstream && downstream);
    std::swap(*upstream, *downstream);  // node 4's row now comes before node 2's
    test::TempDir dir;
    write_xlsx(b, dir / "BOOK.xlsx");
    const test::CliOutcome r = test::run_cli_in(dir.path(), {"--check", "BOOK.xlsx"});
    EXPECT_NE(r.out.find("BOOK.xlsx: 管網 シート 4 行: 節点 4 の行が上流の節点 2 の行 (管網 シート "
                         "6 行) より前にあります"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("行目"), std::string::npos) << r.out;
}

// Every line of the data text made from a book knows its sheet and row, so a
// run's diagnostic can name them.
TEST(Workbook, LinesOfTheMadeDataFileKnowTheirRows) {
    const DataFromBook d = data_from_book(book_of(test::example_data("minimal")));
    std::istringstream s(d.data_text);
    std::string line;
    int n = 0;
    while (std::getline(s, line)) {
        ++n;
        if (line == "2,4,,,100,0,0,80,0,0,1,1") {
            EXPECT_EQ(d.place_of_line(n), "管網 シート 4 行");
        }
    }
    EXPECT_EQ(static_cast<size_t>(n), d.line_place.size());
}

// A workbook saved by another spreadsheet program (the minimal example's
// workbook, opened and saved again as xlsx by an office suite) is read, and
// runs to the example's report. It was saved before the 管網 sheet had its
// 既設 columns: a book without them reads as ever.
TEST(Workbook, ReadsAWorkbookSavedByAnotherProgram) {
    const fs::path saved = test::fixture_file("workbook") / "minimal-saved-by-office.xlsx";
    const Book b = read_xlsx(saved);
    const DataFromBook d = data_from_book(b);
    ASSERT_TRUE(d.problems.empty()) << describe(d.problems);
    Book ours = book_of(test::example_data("minimal"));
    for (Sheet& s : ours.sheets)
        if (s.name == "管網") s.rows[1].resize(s.rows[1].size() - 3);  // 既設1 to 既設3
    for (const std::string name : {"管網", "節点", "管網構成", "制御"})
        EXPECT_EQ(b.find(name)->rows, ours.find(name)->rows) << name;
    auto [status, report] = run_report(saved, "BOOK.xlsx");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(report, run_report(test::example_data("minimal"), "PNA.DAT").second);
}

// Every kind of cell a spreadsheet program writes is read as what it holds:
// shared strings (runs joined, the phonetic guide left out) and inline
// strings alike, numbers whole and finite, dates by their format (built-in or
// custom, only the cell formats counting), formulas by their stored result.
TEST(Workbook, CellsAreReadAsWhatTheyHold) {
    using K = Cell::Kind;
    struct Case {
        const char* cell;  // the cell's XML; @ is its row
        Cell expected;
    } cases[] = {
        {R"(<c r="A@" t="s"><v>0</v></c>)", Cell::of_text("節点")},
        {R"(<c r="A@" t="s"><v>1</v></c>)", Cell::of_text("本 町")},
        {R"(<c r="A@" t="inlineStr"><is><t>J1</t></is></c>)", Cell::of_text("J1")},
        {R"(<c r="A@"><v>12.5</v></c>)", Cell::of_number(12.5)},
        {R"(<c r="A@" s="3"><v>0.25</v></c>)", Cell::of_number(0.25)},
        {R"(<c r="A@" s="1"><v>45000</v></c>)", Cell::of(K::Date, "45000")},
        {R"(<c r="A@" s="2"><v>45000</v></c>)", Cell::of(K::Date, "45000")},
        {R"(<c r="A@" t="d"><v>2024-01-01</v></c>)", Cell::of(K::Date, "2024-01-01")},
        {R"(<c r="A@" t="b"><v>0</v></c>)", Cell::of(K::Bool, "FALSE")},
        {R"(<c r="A@" t="e"><v>#REF!</v></c>)", Cell::of(K::Error, "#REF!")},
        {R"(<c r="A@"><f>B1*2</f></c>)", Cell::of(K::Formula, "=B1*2")},
        {R"(<c r="A@"><f>B1*2</f><v>4</v></c>)", Cell::of_number(4)},
        {R"(<c r="A@" t="str"><f>B1</f><v>abc</v></c>)", Cell::of_text("abc")},
        {R"(<c r="A@"><v>1e400</v></c>)", Cell::of(K::BadNumber, "1e400")},
        {R"(<c r="A@"><v>1.5x</v></c>)", Cell::of(K::BadNumber, "1.5x")},
        {R"(<c r="A@" t="s"><v>7</v></c>)", Cell::of(K::BadNumber, "7")},
    };
    std::string rows;
    int r = 0;
    for (const Case& c : cases) {
        std::string xml = c.cell;
        xml.replace(xml.find('@'), 1, std::to_string(++r));
        rows += "<row r=\"" + std::to_string(r) + "\">" + xml + "</row>";
    }
    // Cells without addresses follow one another.
    rows += R"(<row r="20"><c><v>1</v></c><c t="s"><v>0</v></c></row>)";
    const std::string strings = R"(<si><t>節点</t></si>)"
                                R"(<si><r><t>本</t></r><r><t xml:space="preserve"> 町</t></r>)"
                                R"(<rPh sb="0" eb="1"><t>ホン</t></rPh></si>)";
    const std::string styles =
        R"(<numFmts><numFmt numFmtId="164" formatCode="yyyy/m/d"/>)"
        R"(<numFmt numFmtId="165" formatCode="0.00&quot;m&quot;"/></numFmts>)"
        R"(<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs>)"
        R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>)"
        R"(<xf numFmtId="165"/></cellXfs>)";
    test::TempDir dir;
    test::write_one_sheet_workbook(dir / "cells.xlsx", rows, strings, styles);
    const Book b = read_xlsx(dir / "cells.xlsx");
    ASSERT_EQ(b.sheets.size(), 1u);
    const Sheet& s = b.sheets[0];
    ASSERT_EQ(s.rows.size(), 20u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].cell);
        ASSERT_EQ(s.rows[i].size(), 1u);
        EXPECT_EQ(s.rows[i][0].kind, cases[i].expected.kind);
        EXPECT_EQ(s.rows[i][0], cases[i].expected);
    }
    EXPECT_EQ(s.rows[19], (Row{Cell::of_number(1), Cell::of_text("節点")}));

    // A cell beyond the sheet's last column is refused, naming its address.
    test::write_one_sheet_workbook(dir / "far.xlsx", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)",
                                   "", "");
    try {
        read_xlsx(dir / "far.xlsx");
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"XFE1\" が範囲外です"), std::string::npos)
            << e.what();
    }
}

// A CSV sheet saved by a spreadsheet program in another encoding or with
// another separator is named as such; a heading typed in half-width letters
// names the same column as its full-width spelling.
TEST(Workbook, CsvSheetsOfAnotherFormAreNamed) {
    test::TempDir dir;
    fs::copy_file(test::example_data("minimal"), dir / "PNA.DAT");
    ASSERT_EQ(test::run_cli_in(dir.path(), {"--data-to-csv", "PNA.DAT", "-o", "csv"}).status, 0);
    const fs::path sheet = dir / "csv" / "節点.csv";
    const std::string good = test::read_bytes(sheet);
    ASSERT_EQ(test::run_cli_in(dir.path(), {"--data-from-csv", "csv", "-o", "GOOD.DAT"}).status, 0);
    const std::string body = good.substr(3);  // without the byte order mark
    auto replaced = [](std::string t, const std::string& from, const std::string& to) {
        for (size_t at = 0; (at = t.find(from, at)) != std::string::npos; at += to.size())
            t.replace(at, from.size(), to);
        return t;
    };
    std::string utf16 = "\xFF\xFE";
    for (char c : body) utf16 += std::string{c, '\0'};  // the ASCII of it is enough
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // nullptr: read as the original
    } cases[] = {
        {"CP932", utf8_to_cp932(body), "は UTF-8 ではありません (Shift_JIS・CP932"},
        {"UTF-16", utf16, "は UTF-16 (Unicode テキスト) で保存されています"},
        {"semicolons", replaced(body, ",", ";"), "の区切りがセミコロン (;) です"},
        {"tabs", replaced(body, ",", "\t"), "の区切りがタブです"},
        {"half-width heading", replaced(good, "ＧＨ(m)", "GH(m)"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(sheet, std::ios::binary | std::ios::trunc) << c.text;
        const test::CliOutcome r =
            test::run_cli_in(dir.path(), {"--data-from-csv", "csv", "-o", "X.DAT", "--force"});
        if (c.message) {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("CSV のシート"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(test::read_bytes(dir / "X.DAT"), test::read_bytes(dir / "GOOD.DAT"));
        }
    }
}

TEST(Workbook, CsvKeepsQuotedNumbersAsText) {
    const Sheet s = sheet_from_csv("x", "\xEF\xBB\xBF\"01\",1.50,\"a,\"\"b\"\"\",,\r\nplain\n");
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0],
              (Row{Cell::of_text("01"), Cell::of_number(1.5), Cell::of_text("a,\"b\"")}));
    EXPECT_EQ(s.rows[1], (Row{Cell::of_text("plain")}));
    EXPECT_EQ(sheet_from_csv("x", sheet_to_csv(s)).rows, s.rows);
}

// The command line: conversions both ways, no silent overwrite, the check of
// a workbook names sheet and row, a workbook with problems ends the run
// through the error exit.
TEST(Workbook, CommandLine) {
    test::TempDir dir;
    fs::copy_file(test::example_data("minimal"), dir / "PNA.DAT");
    auto r = test::run_cli_in(dir.path(), {"--data-to-xlsx", "PNA.DAT", "-o", "BOOK.xlsx"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = test::run_cli_in(dir.path(), {"--data-from-xlsx", "BOOK.xlsx", "-o", "PNA.DAT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(test::read_bytes(dir / "PNA.DAT"), test::read_bytes(test::example_data("minimal")));
    r = test::run_cli_in(dir.path(), {"--data-from-xlsx", "BOOK.xlsx", "-o", "NEW.DAT"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string made = test::read_bytes(dir / "NEW.DAT");
    EXPECT_NE(made.find("\r\n"), std::string::npos);
    EXPECT_NE(made.find("1,2,3,,150,100,0,100,120,0,0,2\r\n"), std::string::npos);
    EXPECT_EQ(r.err.find("既設"), std::string::npos) << r.err;
    // 既設 marks have no place in a data file: the conversion says so.
    write_xlsx(book_from_data(read_quietly_file(dir / "NEW.DAT"), {{"1", "2"}}).book,
               dir / "MARKED.xlsx");
    r = test::run_cli_in(dir.path(), {"--data-from-xlsx", "MARKED.xlsx", "-o", "MARKED.DAT"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("既設の印 1 本はデータファイルに入りません"), std::string::npos) << r.err;
    EXPECT_EQ(test::read_bytes(dir / "MARKED.DAT"), made);
    r = test::run_cli_in(dir.path(), {"--check", "BOOK.xlsx"});
    EXPECT_EQ(r.status, 0) << r.out;
    r = test::run_cli_in(dir.path(), {"--data-to-csv", "PNA.DAT", "-o", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "csv" / "管網.csv"));
    r = test::run_cli_in(dir.path(), {"--data-from-csv", "csv", "-o", "CSV.DAT"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_bytes(dir / "CSV.DAT"), made);

    // A spoiled book: the check names the place, the run ends with status 1.
    Book b = read_xlsx(dir / "BOOK.xlsx");
    *find_cell(b, "節点", "3", 1) = Cell::of_text("x");
    write_xlsx(b, dir / "BAD.xlsx");
    r = test::run_cli_in(dir.path(), {"--check", "BAD.xlsx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("節点 シート 5 行「ＧＨ(m)」: 数値ではありません"), std::string::npos)
        << r.out;
    r = test::run_cli_in(dir.path(), {"--yes", "BAD.xlsx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err).find("節点 シート 5 行「ＧＨ(m)」"), std::string::npos)
        << r.out << r.err;
}

// The package of a workbook, patched in place: the central directory entry of
// one member, or a byte of its stored data.
size_t central_entry(const std::string& zip, const std::string& member) {
    for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
         at = zip.find("PK\x01\x02", at + 4)) {
        const auto u16 = [&](size_t o) {
            return static_cast<size_t>(static_cast<unsigned char>(zip[at + o])) |
                   static_cast<size_t>(static_cast<unsigned char>(zip[at + o + 1])) << 8;
        };
        if (zip.compare(at + 46, u16(28), member) == 0) return at;
    }
    return std::string::npos;
}

// Only a sound package is read: a pipe or a folder never blocks or floods the
// reader, a member that would unpack past the bound is refused before it is
// unpacked, and a stored member whose bytes changed fails its checksum.
TEST(Workbook, OnlyRegularBoundedAndIntactPackagesAreRead) {
    test::TempDir dir;
    fs::copy_file(test::example_data("minimal"), dir / "PNA.DAT");
    ASSERT_EQ(test::run_cli_in(dir.path(), {"--data-to-xlsx", "PNA.DAT", "-o", "BOOK.xlsx"}).status,
              0);
    ASSERT_EQ(test::run_cli_in(dir.path(), {"--data-to-csv", "PNA.DAT", "-o", "csv"}).status, 0);
    const std::string good = test::read_bytes(dir / "BOOK.xlsx");
    const std::string sheet = "xl/worksheets/sheet1.xml";
    const size_t entry = central_entry(good, sheet);
    ASSERT_NE(entry, std::string::npos);

    std::string huge = good;  // declares 2 GB unpacked for one sheet
    huge.replace(entry + 24, 4, std::string("\x00\x00\x00\x80", 4));
    std::ofstream(dir / "huge.xlsx", std::ios::binary) << huge;

    std::string flipped = good;  // one byte of the sheet's stored data
    const auto u32 = [&](size_t o) {
        size_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(good[o + k]);
        return v;
    };
    const size_t local = u32(entry + 42);
    const size_t data = local + 30 + (u32(local + 26) & 0xFFFF) + (u32(local + 28) & 0xFFFF);
    flipped[data + u32(entry + 20) / 2] ^= 0x20;
    std::ofstream(dir / "flipped.xlsx", std::ios::binary) << flipped;

    mkfifo((dir / "fifo.xlsx").c_str(), 0644);
    fs::remove(dir / "csv" / "管網.csv");
    mkfifo((dir / "csv" / "管網.csv").c_str(), 0644);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--check", "huge.xlsx"}, "展開すると大きすぎます"},
        {{"--yes", "huge.xlsx"}, "展開すると大きすぎます"},
        {{"--check", "flipped.xlsx"}, "壊れています"},
        {{"--check", "fifo.xlsx"}, "通常のファイルではありません"},
        {{"--yes", "fifo.xlsx"}, "通常のファイルではありません"},
        {{"--data-from-csv", "csv", "-o", "X.DAT"}, "通常のファイルではありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const test::CliOutcome r = test::run_cli_in(dir.path(), c.args);
        EXPECT_EQ(r.status, 1) << r.how;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
    EXPECT_NO_THROW(read_xlsx(dir / "BOOK.xlsx"));
}

}  // namespace
}  // namespace pna::prep
