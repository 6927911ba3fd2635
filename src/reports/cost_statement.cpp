// The statement of the approximate construction cost (概算工事費): the total
// and one detail row per combination of pipe type and nominal diameter; to the
// progress list in the sizing pass, to the report in the final pass.
#include "reports/cost_statement.h"

#include <string>
#include <utility>
#include <vector>

#include "io/format.h"
#include "model/run.h"

namespace pna {

namespace {

struct Row {
    std::string type;  // empty without pipe types (no type column)
    float diam;
    float length;
    float price;
};

std::vector<Row> statement_rows(const Tables& d) {
    std::vector<Row> rows;
    if (d.control.pipe_type_count > 0) {
        for (int t = 0; t <= d.control.pipe_type_count; ++t)
            for (int k = 1; k <= d.control.size_count; ++k)
                if (d.cost.cost_length(t, k) > 0)
                    rows.push_back({d.catalogue.pipe_type_name(t), d.catalogue.size_diam(k),
                                    d.cost.cost_length(t, k), d.cost.cost_price(t, k)});
    } else {
        for (int k = 1; k <= d.control.size_count; ++k)
            if (d.cost.cost_length_untyped(k, 0) > 0)
                rows.push_back({std::string(), d.catalogue.size_diam(k),
                                d.cost.cost_length_untyped(k, 0), d.catalogue.unit_price(k, 0)});
    }
    return rows;
}

double amount_of(const Row& row) {
    return cost_amount(row.price, row.length);
}

// One row of the statement, built in `line`: `indent` blanks, the pipe type
// (when the project has types), diameter, length, unit price and amount.
void statement_line(std::string& line, const Row& row, int indent, bool typed,
                    const NumberMask& amount_mask) {
    line.assign(static_cast<size_t>(indent), ' ');
    if (typed) {
        append_padded(line, 6, row.type);
        line.append(3, ' ');
    }
    append_right(line, "####0"_mask, row.diam);
    line.append(3, ' ');
    append_right(line, "###,##0"_mask, row.length);
    line.append(3, ' ');
    append_right(line, "###,##0"_mask, row.price);
    line.append(3, ' ');
    append_right(line, amount_mask, amount_of(row));
}

void statement_to_report(Run& run) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    const bool typed = d.control.pipe_type_count > 0;
    const std::string rule = blanks(28) + std::string(52, '*');
    for (int i = 0; i < 5; ++i) out.report_blank();
    out.report_line(
        "                                      ********* 概　算　工　事　費 **********    事業名  "
        ":  " +
        d.control.project_name);
    out.report_blank();
    out.report_blank();
    out.report_line("              工事費（概算金額）　\\ " +
                    fmt_right("##,###,###,##0"_mask, d.cost.cost_total));
    out.report_blank();
    out.report_line("              ( 工 事 明 細 )  ");
    out.report_blank();
    out.report_line(
        "                       　 　 　管種    　呼び径   管路長      単価        金額 ");
    out.report_line(rule);
    out.report_line(
        "                                          (mm) 　   (m)      (円/m)        (円)    ");
    out.report_line(rule);
    out.report_blank();
    std::string line;
    for (const Row& row : statement_rows(d)) {
        statement_line(line, row, typed ? 32 : 41, typed, "##,###,##0"_mask);
        out.report_line(line);
    }
    out.confirm_continue();
    out.report_new_page();
}

void statement_to_progress(Run& run) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    const bool typed = d.control.pipe_type_count > 0;
    const std::string rule = blanks(17) + std::string(53, '*');
    out.put_progress(
        "                         ********* 概　算　工　事　費 **********    事業名  :  " +
        d.control.project_name);
    out.put_blank_progress();
    out.put_blank_progress();
    out.put_progress("            工事費（概算金額）　\\ " +
                     fmt_right("##,###,###,##0"_mask, d.cost.cost_total));
    out.put_blank_progress();
    out.put_progress("             ( 工 事 明 細　)");
    out.put_blank_progress();
    out.put_progress("　              　　管種     呼び径   　管路長  　  単価     　  金額 ");
    out.put_progress(rule);
    out.put_progress("                            　(mm) 　     (m)    (円/m)         (円)    ");
    out.put_progress(rule);
    out.put_blank_progress();
    std::string line;
    for (const Row& row : statement_rows(d)) {
        statement_line(line, row, typed ? 20 : 29, typed,
                       typed ? "###,###,##0"_mask : "##,###,##0"_mask);
        out.put_progress(line);
    }
    out.put_blank_progress();
    out.put_blank_progress();
    out.confirm_continue();
}

}  // namespace

// write_cost_statement: the statement of the pass, to the progress list in
// the sizing pass and to the report in the final pass.
void write_cost_statement(Run& run) {
    if (run.tables.pass() == Pass::Sizing)
        statement_to_progress(run);
    else
        statement_to_report(run);
}

// The total and the detail rows of the statement.
void record_construction_cost(Run& run) {
    const Tables& d = run.tables;
    CostResult cost;
    cost.total = as_printed(d.cost.cost_total, 0);
    for (const Row& row : statement_rows(d))
        cost.rows.push_back({row.type, as_printed(row.diam, 0), as_printed(row.length, 0),
                             as_printed(row.price, 0), as_printed(amount_of(row), 0)});
    run.results.cost = std::move(cost);
}

}  // namespace pna
