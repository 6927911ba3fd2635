// The data file as a workbook: one sheet per group of sections, one row per
// record, Japanese column heads with units, and the counts that only size a
// table taken from its rows. The same in-memory book is written and read as
// xlsx (xlsx_book) and as CSV files (csv_book).
#pragma once

#include <string>
#include <vector>

#include "prep/check/quiet_read.h"

namespace pna::prep {

struct Cell {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;  // Text cells only

    static Cell of_number(double v) { return {Kind::Number, v, {}}; }
    static Cell of_text(std::string t) { return {Kind::Text, 0, std::move(t)}; }
    bool empty() const { return kind == Kind::Empty || (kind == Kind::Text && text.empty()); }
    bool operator==(const Cell&) const = default;
};

using Row = std::vector<Cell>;

// A sheet as a grid: rows[0] is the sheet's row 1, cell 0 its column A.
struct Sheet {
    std::string name;
    std::vector<Row> rows;
};

struct Book {
    std::vector<Sheet> sheets;
    const Sheet* find(const std::string& name) const;
};

// The sheets in their order in the book; the last one, the explanation, is
// never read back.
const std::vector<std::string>& sheet_names();
inline constexpr const char* kExplanationSheet = "説明";

struct BookFromData {
    Book book;
    std::vector<std::string> warnings;  // what the book cannot hold as the file had it
};

// The book of a data file that the readers read to its end; throws
// std::runtime_error naming the line when the file is not complete.
BookFromData book_from_data(const QuietRead& r);

struct DataFromBook {
    std::string data_text;                // UTF-8 with LF line ends
    std::vector<std::string> line_place;  // per line of data_text: its sheet and row
    std::vector<std::string> problems;    // each names the sheet, the row and the column
    std::vector<std::string> warnings;
    // The sheet and row that line `line` (from 1) of data_text came from.
    std::string place_of_line(int line) const;
};

// The data file text of a book, with the headers of a hand-written data file;
// when problems is not empty, data_text is not usable.
DataFromBook data_from_book(const Book& book);

// A number as the data file writes it: the shortest decimal that reads back as
// the same double, never in exponent form.
std::string number_text(double v);

}  // namespace pna::prep
