// write_days_table: the supply by days table (日数別給水量一覧表) of one case of
// an agricultural project: every node that draws water, with its area, soil,
// the water-depth loss of the day, its supply, miscellaneous supply and total
// in L/s. Two half-rows share a printed row, so a page lists 68 nodes.
#include "reports/days_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "io/text.h"
#include "model/run.h"
#include "reports/case_note.h"

namespace pna {

namespace {

constexpr int kRowsPerPage = 34;
constexpr int kEntriesPerPage = 2 * kRowsPerPage;
// Width of the area block (area, soil, depth and supply with their blanks)
// with the narrowest soil column; a half-row without it keeps as many blanks
// so its last fields stay under their heads.
constexpr int kAreaBlockWidth = 31;
// The narrowest soil column, display columns; a longer soil name of the data
// file widens the column of every row and the heads above it.
constexpr int kSoilWidth = 4;

const char* const kTitle =
    "                                    ********* 日 数 別 給 水 量 一 覧 表 ********** 事業名 : ";
const char* const kHeads =
    "        節点     面積    土壌    水深   給水量   雑給水    合計            節点     面積    "
    "土壌    水深   給水量   雑給水    合計";
const char* const kUnits =
    "                  m2              mm    L/sec    L/sec    L/sec                      m2       "
    "       mm    L/sec    L/sec    L/sec";

struct DaysRow {
    std::string node;   // node name
    float area = 0;     // m2
    std::string soil;   // soil name
    float depth = 0;    // mm/day, water-depth loss of the day
    double supply = 0;  // L/s
    double misc = 0;    // L/s
    double total = 0;   // L/s
};

// The soil of a node when its soil number is one of the soil table, else 0.
int soil_of(const Tables& d, int node) {
    for (int k = 1; k <= d.params.soil_count; ++k)
        if (d.network.node_soil(node) == static_cast<float>(k)) return k;
    return 0;
}

std::vector<DaysRow> build_rows(const Tables& d) {
    std::vector<DaysRow> rows;
    const int nodes = d.network.nodes();
    for (int i = 1; i <= nodes; ++i) {
        const float area = d.network.node_present(i);
        const float days = d.network.node_days(i);
        const float case_no = static_cast<float>(d.case_no);
        if (static_cast<double>(area) + d.case_state.misc_demand(i) == 0) continue;
        // With pipe water, a node draws nothing before its puddling day.
        if (d.params.pipe_water_flag == 1 && d.case_no != 1 && days > case_no) continue;

        DaysRow r;
        r.node = d.loops.node_name(i);
        if (int k = soil_of(d, i); k != 0) {
            r.soil = d.params.soil_name(k);
            r.area = area;
            if (d.case_no == 1) {
                r.depth = d.params.ordinary_depth(k);
                r.supply = d.case_state.ordinary_demand(i) * 1000.0;
            } else if (days == case_no) {
                r.depth = d.params.puddling_depth(k);
                r.supply = d.case_state.puddling_demand(i) * 1000.0;
            } else {
                r.depth = d.params.management_depth(k);
                r.supply = d.case_state.management_demand(i) * 1000.0;
            }
        }
        r.misc = d.case_state.misc_demand(i) * 1000.0;
        r.total = r.supply + r.misc;
        rows.push_back(std::move(r));
    }
    return rows;
}

// The soil column's width: the narrowest, or the longest soil name of the
// soil table.
int soil_width(const Tables& d) {
    long long widest = kSoilWidth;
    for (int k = 1; k <= d.params.soil_count; ++k)
        widest = std::max(widest, static_cast<long long>(display_width(d.params.soil_name(k))));
    return static_cast<int>(widest);
}

void append_area_block(std::string& line, const DaysRow& r, int soil) {
    line += "  ";
    append_right(line, "##,##0"_mask, r.area);
    line += "    ";
    append_padded(line, soil, r.soil);
    line += "  ";
    append_right(line, "###0"_mask, r.depth);
    line += "  ";
    append_right(line, "##0.##0"_mask, r.supply);
}

void append_misc_and_total(std::string& line, const DaysRow& r) {
    if (r.misc == 0) {
        line.append(9, ' ');
    } else {
        line += "  ";
        append_right(line, "##0.##0"_mask, r.misc);
    }
    line += "  ";
    append_right(line, "##0.##0"_mask, r.total);
}

// Either half shows the area block for a node with an area, even when the
// node draws nothing that day; a node of miscellaneous supply only leaves it
// blank. The half is appended to `line`: the left half at 9 blanks, the right
// one at 13.
void append_half_row(std::string& line, int indent, const DaysRow& r, int soil) {
    line.append(static_cast<size_t>(indent), ' ');
    append_padded(line, 5, r.node);
    if (r.area > 0)
        append_area_block(line, r, soil);
    else
        line.append(static_cast<size_t>(kAreaBlockWidth + soil - kSoilWidth), ' ');
    append_misc_and_total(line, r);
}

// A head line with the soil column widened: the extra blanks go in after the
// given mark (the soil head, or the blanks under it), in both halves.
std::string widened(std::string line, const char* after_mark, int extra) {
    if (extra <= 0) return line;
    const std::string mark(after_mark);
    for (size_t at = line.find(mark); at != std::string::npos;
         at = line.find(mark, at + mark.size() + static_cast<size_t>(extra)))
        line.insert(at + mark.size(), static_cast<size_t>(extra), ' ');
    return line;
}

void write_heading(Run& run) {
    OutputChannel& out = run.out;
    const std::string rule = blanks(7) + std::string(124, '*');
    for (int i = 0; i < 5; ++i) out.report_blank();
    out.report_line(kTitle + run.tables.control.project_name);
    out.report_line(blanks(95) + run.tables.control.case_name(run.tables.case_no));
    write_case_note(run);
    out.report_line(rule);
    const int extra = soil_width(run.tables) - kSoilWidth;
    out.report_line(widened(kHeads, "土壌", extra));
    out.report_line(widened(kUnits, "m2", extra));
    out.report_line(rule);
}

}  // namespace

void write_days_table(Run& run) {
    Tables& d = run.tables;
    if (d.pass() != Pass::Final || d.control.statement_flag == 0 ||
        d.control.kind() != ProjectKind::Agricultural || d.control.flow_mode == 1)
        return;

    d.report.page_rows = 0;
    d.report.days_row_count = 0;
    const std::vector<DaysRow> rows = build_rows(d);
    const int soil = soil_width(d);
    const int n = static_cast<int>(rows.size());
    d.report.days_row_count = static_cast<float>(n);

    // Every page but the last is full; an empty table still gets one page.
    const int pages = n == 0 ? 1 : (n + kEntriesPerPage - 1) / kEntriesPerPage;
    std::string line;  // each row, built in place
    for (int p = 0; p < pages; ++p) {
        for (int j = 1; j <= kRowsPerPage; ++j) {
            if (d.report.page_rows == 0) write_heading(run);
            d.report.page_rows += 1;
            const int e = j + kEntriesPerPage * p;  // entry of the left half, from 1
            if (e > n) {
                run.out.report_blank();
                continue;
            }
            line.clear();
            append_half_row(line, 9, rows[static_cast<size_t>(e - 1)], soil);
            if (e + kRowsPerPage <= n)
                append_half_row(line, 13, rows[static_cast<size_t>(e + kRowsPerPage - 1)], soil);
            run.out.report_line(line);
        }
        if (d.report.page_rows == kRowsPerPage) {
            d.report.page_rows = 0;
            run.out.report_new_page();
        }
    }
}

// The nodes of the days table of the case with their values.
void record_days_table(Run& run) {
    const Tables& d = run.tables;
    CaseResults& c = run.results.case_results(d.case_no, d.control.case_name(d.case_no));
    c.days.clear();
    for (const DaysRow& r : build_rows(d))
        c.days.push_back({r.node, as_printed(r.area, 0), r.soil, as_printed(r.depth, 0),
                          as_printed(r.supply, 3), as_printed(r.misc, 3), as_printed(r.total, 3)});
}

}  // namespace pna
