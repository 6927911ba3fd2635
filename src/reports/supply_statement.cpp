// write_supply_statement: the supply volume statement (給水量調書) of one case of
// a water-supply project in three tables: 1) unit supplies, 2) the design
// supply of the whole network, 3) the supply of every section, 34 rows a page.
#include "reports/supply_statement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/project_rules.h"
#include "model/run.h"
#include "reports/case_note.h"

namespace pna {

namespace {

// Kinds of miscellaneous supply that fit the first block of tables 1) and 2);
// the others go to a continuation block.
constexpr int kTable1Kinds = 10;
constexpr int kTable2Kinds = 8;
constexpr int kRowsPerPage = 34;
// m3/day to L/s: 1 m3/day = 1000 L / 86400 s.
constexpr double kDayToLitrePerSec = 86.4;

const char* const kTitle =
    "                                      ********* 給　水　量　調　書 *********** 事業名 : ";
const char* const kUnitTitle = "     1) 単　位　水　量       ";
const char* const kDesignTitle = "     2) 設　計　給　水　量　(最大値)";
const char* const kSectionTitle = "     3) 区　間　別　給　水　量　";
const char* const kSectionHeads =
    "     始点    終点      給水人口       日最大     時間比       給水量      消火栓      雑水量  "
    "         合       計 ";
const char* const kSectionUnits =
    "                           (人)       (m3/D)                  (m3/D)      (m3/D)      (m3/D)  "
    "      (m3/D)      (l/sec) ";

struct Totals {
    float hydrant = 0;  // m3/day, fire hydrants of the case
    float misc = 0;     // m3/day, every miscellaneous supply
};

// Hydrants that flow in this case, and the miscellaneous supply of every node
// and kind; accumulated as single-precision sums like the tables they come from.
Totals case_totals(const Tables& d, int nodes, int kinds) {
    Totals t;
    for (int n = 1; n <= nodes; ++n) {
        if (d.network.node_days(n) == static_cast<float>(d.case_no) &&
            d.network.node_hydrant(n) > 0)
            t.hydrant =
                static_cast<float>(static_cast<double>(t.hydrant) + d.network.node_hydrant(n));
        for (int m = 1; m <= kinds; ++m)
            t.misc = static_cast<float>(static_cast<double>(t.misc) + d.network.misc_supply(n, m));
    }
    return t;
}

void write_unit_supplies(Run& run, int kinds) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    const int c1 = std::min(kinds, kTable1Kinds);
    for (int i = 0; i < 5; ++i) out.report_blank();
    out.report_line(kTitle + d.control.project_name);
    out.report_line(blanks(90) + d.control.case_name(d.case_no));
    write_case_note(run);
    out.report_line(kUnitTitle);
    out.report_blank();

    std::string line = "       給水量    消火栓";
    for (int m = 1; m <= c1; ++m) line += "  " + pad_trim(8, d.network.misc_name(m));
    out.report_line(line);
    line = "        (L/D)    (m3/D) ";
    for (int m = 1; m <= c1; ++m) line += "    (L/D) ";
    out.report_line(line);
    if (kinds > 0) out.report_blank();

    line = "   " + fmt_right("###,##0"_mask, d.params.unit_supply) + "  " +
           fmt_right("########0"_mask, d.case_state.statement_hydrant);
    for (int m = 1; m <= c1; ++m) line += "  " + fmt_right("####,##0"_mask, d.network.misc_unit(m));
    out.report_tab_line(3, line);
    if (kinds == 0) out.report_blank();

    if (kinds > kTable1Kinds) {
        out.report_blank();
        line = "   ";
        for (int m = kTable1Kinds + 1; m <= kinds; ++m)
            line += "  " + pad_trim(8, d.network.misc_name(m));
        out.report_line(line);
        line.clear();
        for (int m = kTable1Kinds + 1; m <= kinds; ++m) line += "    (L/D) ";
        out.report_tab_line(5, line);
        out.report_blank();
        line.clear();
        for (int m = kTable1Kinds + 1; m <= kinds; ++m)
            line += "  " + fmt_right("####,##0"_mask, d.network.misc_unit(m));
        out.report_tab_line(4, line);
    }
}

void write_design_supply(Run& run, int kinds) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    const int nodes = d.network.nodes();
    const int c2 = std::min(kinds, kTable2Kinds);
    const double grand = static_cast<double>(d.case_state.total_supply) +
                         d.case_state.statement_hydrant + d.case_state.statement_misc;

    for (int i = 0; i < 3; ++i) out.report_blank();
    out.report_line(kDesignTitle);
    out.report_blank();

    std::string line = "       現況   将来     合計     給水量    消火栓  ";
    for (int m = 1; m <= c2; ++m) line += "  " + pad_trim(8, d.network.misc_name(m));
    if (kinds <= kTable2Kinds) line += "       合計";
    out.report_line(line);
    line = "       (人)   (人)     (人)     (m3/D)    (m3/D)  ";
    for (int m = 1; m <= c2; ++m) line += "    (m3/D)";
    if (kinds <= kTable2Kinds) line += "      (m3/D)  ";
    out.report_line(line);
    if (kinds <= kTable2Kinds) {
        out.report_blank();
        out.report_blank();
    }

    std::string people = blanks(6) + fmt_right("#,##0"_mask, d.case_state.total_present) + "  " +
                         fmt_right("#,##0"_mask, d.case_state.total_future) + "  " +
                         fmt_right("###,##0"_mask, d.case_state.total_population) + blanks(23);
    for (int m = 1; m <= c2; ++m)
        people += "  " + fmt_right("####,##0"_mask, d.case_state.misc_count_cum(nodes, m));
    std::string supply = fmt_right("#,##0.##0"_mask, d.case_state.total_supply) + "  " +
                         fmt_right("####,##0"_mask, d.case_state.statement_hydrant) + "  ";
    for (int m = 1; m <= c2; ++m)
        supply += "  " + fmt_right("#,##0.#0"_mask, d.case_state.misc_supply_cum(nodes, m));
    if (kinds > 0 && kinds <= kTable2Kinds) supply += "  ";
    if (kinds <= kTable2Kinds) supply += fmt_right("####,##0.##0"_mask, grand);

    if (kinds > 0) {
        out.report_line(people);
        out.report_tab_line(30, supply);
        if (kinds <= kTable2Kinds) out.report_blank();
    } else {
        // The population line reaches past column 30, so the supply line
        // continues at column 30 of the next line.
        out.report_line_tab(people, 30, supply);
        out.report_blank();
    }
    out.report_blank();
    out.report_blank();

    if (kinds > kTable2Kinds) {
        std::string names = " ", units = " ", counts = " ", supplies = " ";
        for (int m = kTable2Kinds + 1; m <= kinds; ++m) {
            names += pad_trim(8, d.network.misc_name(m)) + "  ";
            units += "  (m3/D)  ";
            counts += fmt_right("####,##0"_mask, d.case_state.misc_count_cum(nodes, m)) + "  ";
            supplies += fmt_right("#,##0.#0"_mask, d.case_state.misc_supply_cum(nodes, m)) + "  ";
        }
        names += "     合計    ";
        units += "    (m3/D)  ";
        supplies += " " + fmt_right("#,##0.##0"_mask, grand);
        out.report_tab_line(5, names);
        out.report_tab_line(5, units);
        out.report_tab_line(5, counts);
        out.report_tab_line(5, supplies);
    }
}

// One row of table 3): section (n, j) with its population, daily maximum, peak
// ratio, supply, hydrant and miscellaneous supply, and the total in m3/day and
// in L/s. A section without fire or miscellaneous supply keeps blanks in their
// place so that the totals stay in their columns.
struct SectionValues {
    float population, ratio, fire, misc;
    double daily_max, supply, total;
};

SectionValues section_values(const Tables& d, int n, int j) {
    SectionValues v;
    v.population = d.case_state.out_population(n, j);
    v.ratio = d.case_state.out_peak_ratio(n, j);
    v.fire = d.case_state.out_fire_supply(n, j);
    v.misc = d.case_state.out_misc_supply(n, j);
    v.daily_max = daily_max_supply(v.population, d.params.unit_supply);  // m3/day
    v.supply = section_daily_supply(v.population, d.params.unit_supply, v.ratio);
    v.total = v.supply + v.fire + v.misc;  // m3/day
    return v;
}

void section_row(std::string& row, const Tables& d, int n, int j) {
    const SectionValues v = section_values(d, n, j);
    row.assign(" ");
    append_padded(row, 5, d.network.link_node(n));
    row += "   ";
    append_padded(row, 5, d.network.link_succ(n, j));
    row += "   ";
    append_right(row, "###,##0.#0"_mask, v.population);
    row += "   ";
    append_right(row, "###,##0.#0"_mask, v.daily_max);
    row += "   ";
    append_right(row, "#,##0.#0"_mask, v.ratio);
    row += "   ";
    append_right(row, "###,##0.#0"_mask, v.supply);
    if (v.fire == 0) {
        row.append(11, ' ');
    } else {
        row += "   ";
        append_right(row, "#,##0.#0"_mask, v.fire);
    }
    if (v.misc == 0) {
        row.append(14, ' ');
    } else {
        row += "   ";
        append_right(row, "###,##0.#0"_mask, v.misc);
        row += ' ';
    }
    row += "   ";
    append_right(row, "###,##0.#0"_mask, v.total);
    row += "   ";
    append_right(row, "##,##0.##0"_mask, v.total / kDayToLitrePerSec);
}

void write_section_supplies(Run& run) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    const int nodes = d.network.nodes();

    out.report_blank();
    out.report_blank();
    out.report_new_page();
    for (int i = 0; i < 5; ++i) out.report_blank();
    out.report_line(kSectionTitle);
    out.report_blank();

    bool first_row = true;
    std::string row;  // every section's row, built in place
    for (int n = 1; n <= nodes; ++n) {
        // Successors 1 to the whole part of the leaving count, as the flow
        // stages use them.
        const float count = d.network.link_out_count(n);
        const int sections = count >= 1 ? static_cast<int>(std::floor(count)) : 0;
        for (int j = 1; j <= sections; ++j) {
            if (d.report.statement_rows == 0) {
                // A continuation page starts with the top margin; the first
                // page has the title of table 3) above the heads.
                if (!first_row)
                    for (int i = 0; i < 7; ++i) out.report_blank();
                out.report_line(kSectionHeads);
                out.report_line(kSectionUnits);
            }
            first_row = false;
            d.report.statement_rows += 1;
            section_row(row, d, n, j);
            out.report_tab_line(5, row);
            // The table ends with the last section of the last record, every
            // outgoing section of that record listed.
            if (n == nodes && j == sections) {
                out.report_blank();
                break;
            }
            if (d.report.statement_rows == kRowsPerPage) {
                d.report.statement_rows = 0;
                out.report_new_page();
            }
        }
    }
    out.report_new_page();
    d.report.statement_rows = 0;
}

// A kind's name without the blanks around it.
std::string without_blanks(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

void write_supply_statement(Run& run) {
    Tables& d = run.tables;
    if (d.pass() != Pass::Final || d.control.statement_flag == 0 ||
        d.control.kind() == ProjectKind::Agricultural || d.control.flow_mode == 1)
        return;
    const int kinds = std::max(d.control.misc_kind_count, 0);

    Totals t = case_totals(d, d.network.nodes(), kinds);
    d.case_state.statement_hydrant = t.hydrant;
    d.case_state.statement_misc = t.misc;
    d.report.statement_rows = 0;

    write_unit_supplies(run, kinds);
    write_design_supply(run, kinds);
    write_section_supplies(run);
}

// Tables 1) and 2) and the rows of the section table of the case, as the
// statement prints them (after it, which sets the case's hydrant total).
void record_supply_statement(Run& run) {
    const Tables& d = run.tables;
    CaseResults& c = run.results.case_results(d.case_no, d.control.case_name(d.case_no));
    c.supply.clear();
    const int nodes = d.network.nodes();
    SupplyDesign& design = c.supply_design.emplace();
    design.unit_supply = d.params.unit_supply;
    design.hydrant = as_printed(d.case_state.statement_hydrant, 0);
    design.present = as_printed(d.case_state.total_present, 0);
    design.future = as_printed(d.case_state.total_future, 0);
    design.population = as_printed(d.case_state.total_population, 0);
    design.supply = as_printed(d.case_state.total_supply, 3);
    for (int m = 1; m <= std::max(d.control.misc_kind_count, 0); ++m)
        design.kinds.push_back({without_blanks(d.network.misc_name(m)),
                                as_printed(d.network.misc_unit(m), 0),
                                as_printed(d.case_state.misc_count_cum(nodes, m), 0),
                                as_printed(d.case_state.misc_supply_cum(nodes, m), 2)});
    design.total = as_printed(static_cast<double>(d.case_state.total_supply) +
                                  d.case_state.statement_hydrant + d.case_state.statement_misc,
                              3);
    for (int n = 1; n <= nodes; ++n) {
        const int sections = d.network.out_count(n);
        for (int j = 1; j <= sections; ++j) {
            const SectionValues v = section_values(d, n, j);
            c.supply.push_back(
                {d.network.link_node(n), d.network.link_succ(n, j), as_printed(v.population, 2),
                 as_printed(v.daily_max, 2), as_printed(v.ratio, 2), as_printed(v.supply, 2),
                 as_printed(v.fire, 2), as_printed(v.misc, 2), as_printed(v.total, 2),
                 as_printed(v.total / kDayToLitrePerSec, 3)});
        }
    }
}

}  // namespace pna
