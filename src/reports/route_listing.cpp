// 水理計算書: the route listing of a case of the final pass. Every loop and
// route position by position: a pipe line (or a device line) followed by the
// line of its end node, 16 counts to a page, pages numbered from P1.
#include "reports/route_listing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "model/project_rules.h"
#include "model/run.h"
#include "reports/case_note.h"

namespace pna {

namespace {

constexpr float kCountsPerPage = 16;

struct Layout {
    bool typed;        // with the pipe-type column
    int16_t body_col;  // route titles, pipe and device lines
    int16_t node_col;  // node lines
};

// Each call advances route_page before printing, and write_route_listing resets it to 0 after each
// listing, so the next listing's first heading reads P1. The heading is five blank lines, the
// title with the page number at column 128, the case name, the case note, and the column heads
// framed by rule lines whose width follows the layout.
void write_heading(Run& run, const Layout& lay) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    d.report.route_page += 1;
    for (int k = 0; k < 5; ++k) out.report_blank();
    out.report_line_tab(
        "                                       ********* 水　理　計　算　書 ********** 事業名 : " +
            d.control.project_name,
        128, "P" + plain_text(d.report.route_page));
    out.report_line(blanks(90) + d.control.case_name(d.case_no));
    write_case_note(run);
    out.report_blank();
    if (lay.typed) {
        const std::string rule = blanks(6) + std::string(125, '*');
        out.report_line(
            "      節点番号    管種   口径  延長  係数     流 量   流 速    勾 配    損 失  "
            "逓加損失     "
            "動水位     地盤高    静水頭   有効水頭");
        out.report_line(rule);
        out.report_line(
            "      NO - NO            (mm)   (m)   (C)     (L/s)   (m/s)   (0/00)      (m)      "
            "(m)         "
            "(m)        (m)       (m)       (m)");
        out.report_line(rule);
    } else {
        const std::string rule = blanks(6) + std::string(126, '*');
        out.report_line(
            "      節点番号      口径   延長   係数     流 量    流 速     勾 配     損 失   "
            "逓加損失     "
            "動水位     地盤高    静水頭   有効水頭");
        out.report_line(rule);
        out.report_line(
            "      NO - NO       (mm)    (m)    (C)     (L/s)    (m/s)    (0/00)       (m)       "
            "(m)         "
            "(m)        (m)       (m)       (m)");
        out.report_line(rule);
    }
    out.report_blank();
}

constexpr NumberMask kGrade{"####0.##0"};
constexpr NumberMask kHead{"###0.##0"};
constexpr NumberMask kFlow{"####0.##0"};
constexpr NumberMask kVelocity{"##0.##0"};
// Diameter and length: small water-supply pipes group their thousands.
constexpr NumberMask kTypedSize{"####0"}, kTypedSmallSize{"#,##0"}, kTypedC{"####0"};
constexpr NumberMask kSize{"#####0"}, kSmallSize{"##,##0"}, kC{"#####0"};

// Static head is the static level minus the ground height, and effective head is the grade minus
// the ground height. For example, grade 52.5, ground 40.0 and static level 60.0 print 52.500,
// 40.000, 20.000 and 12.500. The four fields are indented 4 (typed) or 9 blanks, and the line is
// tabbed to node_col.
void write_node_line(Run& run, const Layout& lay, float grade, float ground, float static_level) {
    const float static_head = static_level - ground;
    const float effective = grade - ground;
    std::string line(lay.typed ? 4 : 9, ' ');
    line.reserve(56);
    append_right(line, kGrade, grade);
    line.append(2, ' ');
    append_right(line, kGrade, ground);
    line.append(2, ' ');
    append_right(line, kHead, static_head);
    line.append(2, ' ');
    append_right(line, kHead, effective);
    run.out.report_tab_line(lay.node_col, line);
}

// The stored values are converted for printing: a diameter of 0.15 prints as 150 mm, a flow of
// 0.0123 as 12.300 L/s, and a gradient of -0.0045 as 4.500 per mille, since only its size is
// shown.
std::string pipe_line(const Tables& d, const Layout& lay, int i, int j) {
    const bool small = is_small_water_pipe(d.control.project_kind, d.loops.loop_diam(i, j));
    const float diam_mm = d.loops.loop_diam(i, j) * 1000.0f;
    const float length = d.loops.loop_length(i, j);
    const double flow = d.case_state.loop_flow(i, j) * 1000.0;
    const float gradient = std::fabs(d.case_state.sec_gradient(i, j) * 1000.0f);
    // The typed layout is one column narrower in its number fields and its gaps.
    const int gap = lay.typed ? 1 : 2;
    std::string line(lay.typed ? 2 : 1, ' ');
    line.reserve(128);
    append_name(line, 5, d.loops.loop_from(i, j));
    append_padded(line, 5, d.loops.loop_to(i, j));
    line.append(2, ' ');
    if (lay.typed) {
        append_padded(line, 5, d.loops.loop_type_name(i, j));
        line += ' ';
    }
    const NumberMask& size =
        lay.typed ? (small ? kTypedSmallSize : kTypedSize) : (small ? kSmallSize : kSize);
    append_right(line, size, diam_mm);
    line += ' ';
    append_right(line, size, length);
    line += ' ';
    // Small water-supply pipes print no C coefficient. The blank run of 5 or 6 matches the width
    // of the kTypedC or kC field it replaces, so the columns to the right stay aligned.
    if (small)
        line.append(lay.typed ? 5 : 6, ' ');
    else
        append_right(line, lay.typed ? kTypedC : kC, d.case_state.loop_c(i, j));
    line += ' ';
    append_right(line, kFlow, flow);
    line.append(gap, ' ');
    append_right(line, kVelocity, d.case_state.sec_velocity(i, j));
    line.append(gap, ' ');
    append_right(line, kHead, gradient);
    line.append(gap, ' ');
    append_right(line, kHead, d.case_state.loop_head_loss(i, j));
    line.append(gap, ' ');
    append_right(line, kHead, d.case_state.cum_loss_end(i, j));
    return line;
}

// A device position prints its from and to names, then the adjustment label and the change in
// metres where a pipe line would print its size and hydraulics.
std::string device_line(const Tables& d, const Layout& lay, int i, int j) {
    return (lay.typed ? "  " : " ") + name_field(5, d.loops.loop_from(i, j)) +
           pad_right(5, d.loops.loop_to(i, j)) + blanks(lay.typed ? 6 : 5) +
           d.case_state.adjust_label(i, j) + plain_text(d.case_state.adjust_change(i, j)) + " m ";
}

}  // namespace

// The route listing: written in the final pass when the print selection asks
// for it (not with selections 1 and 5).
void write_route_listing(Run& run) {
    Tables& d = run.tables;
    // Nothing is printed during the sizing pass, or when the print selection is 1 or 5.
    if (d.pass() == Pass::Sizing || d.control.print_selection == 1 ||
        d.control.print_selection == 5)
        return;
    OutputChannel& out = run.out;
    Layout lay;
    lay.typed = records_have_type_columns(d.control);
    lay.body_col = lay.typed ? 5 : 6;
    lay.node_col = lay.typed ? 86 : 82;

    for (int L = 1; L <= d.loops.loop_count; ++L) {
        const int n = d.loops.secs(L);
        for (int k = 1; k <= n; ++k) {
            // The first position of the listing always gets a heading, whatever report_rows holds
            // on entry. After that, a heading starts each page, which is when the counter has just
            // wrapped to 0.
            if ((L == 1 && k == 1) || d.report.report_rows == 0) write_heading(run, lay);
            if (k == 1) {
                // The route title takes a count of its own, so a route of n positions uses n + 1
                // counts.
                out.report_tab_line(lay.body_col, (lay.typed ? "  管網 = NO" : " 管網 = NO") +
                                                      plain_text(d.loops.loop_id(L)));
                d.report.report_rows += 1;
            }
            // A route that goes on over a page break repeats its current start
            // node under the new heading.
            if (k == 1 || d.report.report_rows == 0)
                write_node_line(run, lay, d.case_state.grade_start(L, k),
                                d.case_state.gh_start(L, k), d.case_state.static_start(L, k));
            out.report_tab_line(lay.body_col, d.case_state.loop_valve_flag(L, k) == 1
                                                  ? device_line(d, lay, L, k)
                                                  : pipe_line(d, lay, L, k));
            // A closed loop ends at its starting grade.
            const bool closes = d.loops.open_route(L) == 0 && k == n;
            write_node_line(run, lay,
                            closes ? d.case_state.grade_start(L, 1) : d.case_state.grade_end(L, k),
                            d.case_state.gh_end(L, k), d.case_state.static_end(L, k));
            // One count per position; a route ending on the 15th count ends the page.
            if (k == n && d.report.report_rows == 14) d.report.report_rows += 1;
            d.report.report_rows += 1;
            // report_rows wraps to 0 after 16 counts, and 0 is what triggers both the page eject
            // and the next heading.
            if (d.report.report_rows == kCountsPerPage) d.report.report_rows = 0;
            if (d.report.report_rows == 0) out.report_new_page();
        }
    }
    // The closing eject, left out when the last position has just ended a page
    // (the printer would give an empty page).
    const bool page_open = d.report.report_rows != 0;
    d.report.route_page = 0;
    d.report.report_rows = 0;
    if (page_open) out.report_new_page();
}

namespace {

// Uses the same derivation as write_node_line, with each value rounded to 3 decimals as printed,
// so recorded and printed node values agree.
RouteNode route_node(float grade, float ground, float static_level) {
    const float static_head = static_level - ground;
    const float effective = grade - ground;
    return {as_printed(grade, 3), as_printed(ground, 3), as_printed(static_head, 3),
            as_printed(effective, 3)};
}

// Strips blanks and '=' from both ends, so "  =ABC= " becomes "ABC". A string made only of those
// characters becomes empty.
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" =");
    const size_t e = s.find_last_not_of(" =");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

// Every loop and route of the listing with the values its lines print,
// whatever the print selection asks to print.
void record_route_listing(Run& run) {
    // Runs regardless of pass or print selection. It replaces the case's routes on every call
    // rather than appending to them.
    const Tables& d = run.tables;
    CaseResults& c = run.results.case_results(d.case_no, d.control.case_name(d.case_no));
    c.routes.clear();
    // A negative loop_count reserves nothing, and the loop below then does not run.
    c.routes.reserve(static_cast<size_t>(std::max(d.loops.loop_count, 0)));
    const bool typed = records_have_type_columns(d.control);
    for (int L = 1; L <= d.loops.loop_count; ++L) {
        const int n = d.loops.secs(L);
        // Unlike the printed listing, a route with no positions is left out altogether instead of
        // giving an empty entry.
        if (n < 1) continue;
        RouteResult& r = c.routes.emplace_back();
        r.positions.reserve(static_cast<size_t>(n));
        r.number = static_cast<int>(d.loops.loop_id(L));
        r.open = d.loops.open_route(L) != 0;
        r.start_name = d.loops.loop_from(L, 1);
        r.start = route_node(d.case_state.grade_start(L, 1), d.case_state.gh_start(L, 1),
                             d.case_state.static_start(L, 1));
        for (int k = 1; k <= n; ++k) {
            RoutePosition& p = r.positions.emplace_back();
            p.section = static_cast<int>(d.loops.loop_sec_no(L, k));
            p.from = d.loops.loop_from(L, k);
            p.to = d.loops.loop_to(L, k);
            if (typed) p.type = d.loops.loop_type_name(L, k);
            if (d.case_state.loop_valve_flag(L, k) == 1) {
                p.device = true;
                p.device_label = trimmed(d.case_state.adjust_label(L, k));
                // Printed as its plain text: at most 7 significant digits.
                const std::string text = plain_text(d.case_state.adjust_change(L, k));
                std::from_chars(text.data(), text.data() + text.size(), p.device_change);
            } else {
                const bool small =
                    is_small_water_pipe(d.control.project_kind, d.loops.loop_diam(L, k));
                p.diameter = as_printed(d.loops.loop_diam(L, k) * 1000.0f, 0);
                p.length = as_printed(d.loops.loop_length(L, k), 0);
                // For small water-supply pipes the C coefficient is left unset, matching the
                // blanks in the printed line.
                if (!small) p.c = as_printed(d.case_state.loop_c(L, k), 0);
                p.flow = as_printed(d.case_state.loop_flow(L, k) * 1000.0, 3);
                p.velocity = as_printed(d.case_state.sec_velocity(L, k), 3);
                p.gradient = as_printed(std::fabs(d.case_state.sec_gradient(L, k) * 1000.0f), 3);
                p.head_loss = as_printed(d.case_state.loop_head_loss(L, k), 3);
                p.cum_loss = as_printed(d.case_state.cum_loss_end(L, k), 3);
            }
            // A closed route's last end node takes the start grade of position 1, as in the
            // printed listing.
            const bool closes = !r.open && k == n;
            p.end =
                route_node(closes ? d.case_state.grade_start(L, 1) : d.case_state.grade_end(L, k),
                           d.case_state.gh_end(L, k), d.case_state.static_end(L, k));
        }
    }
}

}  // namespace pna
