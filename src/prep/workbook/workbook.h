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
    // What a spreadsheet may hold besides numbers and texts is kept as what it
    // is, so that a field that needs a number or a name can say what it found.
    enum class Kind {
        Empty,
        Number,
        Text,
        Bool,       // TRUE or FALSE (text "TRUE"/"FALSE")
        Date,       // a date or time (text: as the sheet holds it)
        Error,      // an error value such as #DIV/0! (text: the value)
        Formula,    // a formula the sheet holds no result for (text: the formula)
        BadNumber,  // a number cell whose value is not a finite number (text: as stored)
    };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;  // every kind but Empty and Number

    static Cell of_number(double v) { return {Kind::Number, v, {}}; }
    static Cell of_text(std::string t) { return {Kind::Text, 0, std::move(t)}; }
    static Cell of(Kind k, std::string t) { return {k, 0, std::move(t)}; }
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

// The sheet of the book that holds a section's values.
const char* sheet_of_section(DataSection s);

struct BookFromData {
    Book book;
    std::vector<std::string> warnings;  // what the book cannot hold as the file had it
};

// A pipe by the nodes at its ends, as the network records name them: the
// node of the record, then its successor.
using PipeEnds = std::pair<std::string, std::string>;

// The columns of the 管網 sheet that mark existing pipes, one per successor
// (既設1 for 後続点1): a pipe marked there keeps its diameter in a design.
// The data file has no such field; the marks live in the book only.
inline constexpr const char* kExistingHead = "既設";

// The book of a data file that the readers read to its end; throws
// std::runtime_error naming the line when the file is not complete.
// `existing` pipes are marked in the 既設 columns.
BookFromData book_from_data(const QuietRead& r, const std::vector<PipeEnds>& existing = {});

struct DataFromBook {
    std::string data_text;                // UTF-8 with LF line ends
    std::vector<std::string> line_place;  // per line of data_text: its sheet and row
    std::vector<std::string> problems;    // each names the sheet, the row and the column
    std::vector<std::string> warnings;
    // The pipes marked in the 既設 columns of the 管網 sheet, in its order.
    std::vector<PipeEnds> existing_pipes;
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
