// The results as tables: one per sheet of the workbook and per CSV file, with
// Japanese names, a header row that carries the units, and numbers that keep
// the decimals of the report.
#pragma once

#include <functional>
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

    // The header cell: the title with its unit in brackets.
    std::string heading() const { return unit.empty() ? title : title + "(" + unit + ")"; }
};

// An empty cell (a field the report leaves blank), a number or a text.
using ResultCell = std::variant<std::monostate, double, std::string>;

using ResultRow = std::vector<ResultCell>;
// Receives the rows of a sheet one at a time; a row is valid during the call.
using ResultRowWriter = std::function<void(const ResultRow&)>;

// A table whose rows are made as they are written, so that a large run's
// tables are never all held at once: rows(write) calls write with every row in
// order, and can be called again.
struct ResultSheet {
    std::string name;  // sheet name and CSV file name
    std::vector<ResultColumn> columns;
    std::function<void(const ResultRowWriter&)> rows;
};

// 節点, 管路, 路線, 設計給水量, 給水量調書, 日数別給水量一覧表, 口径検討, 概算工事費 and,
// with a check, 水圧照査; every sheet even when the run has no rows for it.
// The sheets read the results and the check as they are written: they must
// not outlive them.
std::vector<ResultSheet> results_sheets(const Results& results, const PressureCheck* check);

// Every row of a sheet, kept.
std::vector<ResultRow> sheet_rows(const ResultSheet& sheet);

}  // namespace pna
