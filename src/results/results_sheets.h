// The results as tables: one per sheet of the workbook and per CSV file, with
// Japanese names, a header row that carries the units, and numbers that keep
// the decimals of the report. Cases run in case order (1 first). A value that
// does not change between cases (a node's ground height, a pipe's diameter,
// length, C and type) is written once, in the comparison sheets; the per-case
// tables keep their keys (case, node or section) for filters and pivots.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/results.h"
#include "results/pressure_check.h"

namespace pna {

struct ResultColumn {
    std::string title;
    std::string unit;      // empty: no unit
    int decimals = -1;     // decimals of a number column; kText or kGeneral otherwise
    bool grouped = false;  // thousands separator, as the report's mask
    static constexpr int kText = -1;
    static constexpr int kGeneral = -2;  // a number shown in its plain decimal form

    bool is_text() const { return decimals == kText; }
    // The header cell: the title with its unit in brackets.
    std::string heading() const { return unit.empty() ? title : title + "(" + unit + ")"; }
};

// An empty cell (a field the report leaves blank), a number or a text.
using ResultCell = std::variant<std::monostate, double, std::string>;

using ResultRow = std::vector<ResultCell>;
// Receives the rows of a sheet one at a time; a row is valid during the call.
using ResultRowWriter = std::function<void(const ResultRow&)>;

// A line above a sheet's table in the workbook (the CSV file holds the table
// alone): a text, and a number with its unit when given (a total).
struct SheetNote {
    std::string text;
    std::optional<double> value;
    int decimals = 0;
    bool grouped = true;
    std::string unit;
};

// A table whose rows are made as they are written, so that a large run's
// tables are never all held at once: rows(write) calls write with every row in
// order, and can be called again.
struct ResultSheet {
    std::string name;  // sheet name and CSV file name
    std::vector<ResultColumn> columns;
    std::function<void(const ResultRowWriter&)> rows;
    std::vector<SheetNote> notes;
    int frozen_columns = 0;   // key columns kept in view beside the frozen headings
    bool in_workbook = true;  // false: a CSV file only (a long table for data tools)
};

// The sheets of one run with the project's name (the workbook's footer).
struct ResultsBook {
    std::string project;
    std::vector<ResultSheet> sheets;
};

// ケース, 節点比較, 管路比較, 水圧照査 (every 不可 and 注意), 節点 and 管路 (per
// case, CSV only), 路線, 設計給水量, 単位水量, 給水量調書, 日数別給水量一覧表,
// 口径検討, 概算工事費; every sheet even when the run has no rows for it. The sheets read the
// results and the check as they are written: they must not outlive them.
std::vector<ResultSheet> results_sheets(const Results& results, const PressureCheck& check);
ResultsBook results_book(const Results& results, const PressureCheck& check);

// Every row of a sheet, kept.
std::vector<ResultRow> sheet_rows(const ResultSheet& sheet);

}  // namespace pna
