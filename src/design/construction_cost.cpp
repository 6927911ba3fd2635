// The approximate construction cost of the network at the last case of a
// pass: the length of every combination of pipe type and nominal diameter,
// priced from the unit-price table, with the total and one detail row per
// combination; to the progress list in the sizing pass, to the report in the
// final pass.
#include "design/construction_cost.h"

#include <cmath>
#include <string>
#include <vector>

#include "design/walk_support.h"
#include "io/format.h"
#include "model/run.h"

namespace pna {

namespace {

float as_mm(float metres) {
    return static_cast<float>(static_cast<double>(metres) * 1000.0);
}

// Whole metres of a section: lengths are cut section by section before they
// are added, so 12.9 m counts 12 m.
double whole_metres(float length) {
    return std::floor(static_cast<double>(length));
}

void add_to(float& cell, double value) {
    cell = static_cast<float>(static_cast<double>(cell) + value);
}

// The price of a row in double precision: the product of a float price and a
// float length is exact there, and the total is the sum of these very amounts,
// so the rows printed under the total add up to it.
double amount_of(float price, float length) {
    return static_cast<double>(price) * static_cast<double>(length);
}

// A section on the loops that no row of the unit-price table prices.
struct Unpriced {
    int section;
    int loop;
    int pos;
};

// Lists on the progress list the sections whose diameter has no row in the
// unit-price table or whose pipe type is not in the type list: the total above
// leaves them out, and this is where the engineer sees it.
void list_unpriced(Run& run, const std::vector<Unpriced>& unpriced) {
    if (unpriced.empty()) return;
    const Tables& d = run.tables;
    OutputChannel& out = run.out;
    out.put_blank_progress();
    out.put_progress("   ** 単価表に無い管路 (概算工事費に含まれません) **");
    for (const Unpriced& u : unpriced) {
        const std::string& type = d.loops.loop_type_name(u.loop, u.pos);
        out.put_progress("      区間" + fmt_right("####0"_mask, static_cast<int32_t>(u.section)) +
                         "  " + pad_right(5, d.loops.loop_from(u.loop, u.pos)) + " - " +
                         pad_right(5, d.loops.loop_to(u.loop, u.pos)) + "  口径" +
                         fmt_right("####0.0"_mask, as_mm(d.loops.loop_diam(u.loop, u.pos))) +
                         " mm  管種 " + (type.empty() ? std::string("なし") : type));
    }
    out.put_blank_progress();
}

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
    return amount_of(row.price, row.length);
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

// compute_construction_cost: the whole-metre length of every combination of
// pipe type and nominal diameter, each section counted once through the first
// loop section that carries it, and the total price.
void compute_construction_cost(Run& run) {
    Tables& d = run.tables;
    const int types = d.control.pipe_type_count;
    const int sizes = d.control.size_count;
    d.cost.cost_length.dim(types, sizes);
    d.cost.cost_price.dim(types, sizes);
    d.cost.cost_length_untyped.dim(sizes, types);
    d.cost.cost_total = 0;

    const int n = d.network.sections();
    // A diameter held in metres does not always come back to the exact
    // millimetres it was entered as (127 mm returns as 127.00001), so a size
    // row matches within a ten-thousandth of its diameter, far closer than any
    // two nominal sizes lie.
    auto size_of = [&](int i, int j) {
        const float mm = as_mm(d.loops.loop_diam(i, j));
        for (int k = 1; k <= sizes; ++k)
            if (std::fabs(mm - d.catalogue.size_diam(k)) <=
                1e-4f * std::fabs(d.catalogue.size_diam(k)))
                return k;
        return 0;
    };

    std::vector<Unpriced> unpriced;
    for (int s = 1; s <= n; ++s) {
        const auto& on_loops = d.loops.index.entries(s);
        bool counted = false;
        for (const auto& [i, j] : on_loops) {
            const int k = size_of(i, j);
            if (k == 0) continue;
            if (types > 0) {
                int type = -1;
                for (int t = 0; t <= types && type < 0; ++t)
                    if (d.catalogue.pipe_type_name(t) == d.loops.loop_type_name(i, j)) type = t;
                if (type < 0) continue;
                add_to(d.cost.cost_length(type, k), whole_metres(d.loops.loop_length(i, j)));
            } else {
                add_to(d.cost.cost_length_untyped(k, 0), whole_metres(d.loops.loop_length(i, j)));
            }
            counted = true;
            break;
        }
        if (!counted && !on_loops.empty())
            unpriced.push_back({s, on_loops.front().loop, on_loops.front().pos});
    }

    for (int k = 1; k <= sizes; ++k) {
        if (types > 0) {
            for (int t = 0; t <= types; ++t) {
                d.cost.cost_price(t, k) = d.catalogue.unit_price(k, t);
                d.cost.cost_total += amount_of(d.cost.cost_price(t, k), d.cost.cost_length(t, k));
            }
        } else {
            d.cost.cost_total +=
                amount_of(d.catalogue.unit_price(k, 0), d.cost.cost_length_untyped(k, 0));
        }
    }
    list_unpriced(run, unpriced);
}

// print_construction_cost: the statement of the pass, to the progress list in
// the sizing pass and to the report in the final pass.
void print_construction_cost(Run& run) {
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
