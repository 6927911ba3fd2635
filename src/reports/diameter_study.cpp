// The diameter study of the sizing pass: for every section (pipe) its two
// nodes, its diameter and the effective head at its downstream node, listed to
// the progress list (30 rows of three groups a screen page) and to the report
// (34 rows of four groups a printed page).
#include "reports/diameter_study.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "io/format.h"
#include "model/run.h"

namespace pna {

namespace {

int section_total(const Tables& d) {
    return d.network.sections();
}

// Index of the last page (from 0) when a page lists per_page sections.
int last_page(int n, int per_page) {
    return static_cast<int>(std::ceil(static_cast<double>(n) / per_page)) - 1;
}

// A progress group appended to `line`.
void progress_group(std::string& line, const Tables& d, int s) {
    line += "　";
    append_padded(line, 5, d.study.study_from(s));
    line += ' ';
    append_padded(line, 5, d.study.study_to(s));
    append_right(line, "###0"_mask, d.study.study_diameter(s));
    line += ' ';
    append_right(line, "###0.0"_mask, d.study.study_head(s));
}

// A report group, without the blanks in front of it, appended to `line`.
void report_group(std::string& line, const Tables& d, int s) {
    append_padded(line, 5, d.study.study_from(s));
    line.append(2, ' ');
    append_padded(line, 5, d.study.study_to(s));
    line += ' ';
    append_right(line, "####0"_mask, d.study.study_diameter(s));
    line.append(2, ' ');
    append_right(line, "###0.#0"_mask, d.study.study_head(s));
}

const std::string& case_title(const Tables& d) {
    return d.control.case_name(d.case_no);
}

void study_to_progress(Run& run) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    const int n = section_total(d);
    d.report.study_last_page = last_page(n, 90);
    out.put_blank_progress();
    std::string line;  // each row, built in place
    for (int p = 0; p <= d.report.study_last_page; ++p) {
        for (int r = 1; r <= 30; ++r) {
            if (d.report.page_rows == 0) {
                out.put_progress(" ");
                out.put_progress("       --------------" + case_title(d) + "---------------");
                out.put_blank_progress();
                out.put_progress(
                    "   節   点   口径   水頭   節   点  　口径   水頭   節   点   口径   水頭");
            }
            d.report.page_rows += 1;
            const int s = r + 90 * p;
            if (s > n) {
                // Rows after the last section stay empty; the page then ends
                // without the closing question.
                out.put_blank_progress();
                continue;
            }
            line.clear();
            progress_group(line, d, s);
            if (s + 30 <= n) progress_group(line, d, s + 30);
            if (s + 60 <= n) progress_group(line, d, s + 60);
            out.put_progress(line);
            if (d.report.page_rows == 30) {
                d.report.page_rows = 0;
                out.put_blank_progress();
                out.put_blank_progress();
                out.confirm_continue();
            }
        }
    }
}

void study_to_report(Run& run) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    const int n = section_total(d);
    const std::string rule = blanks(6) + std::string(125, '*');
    d.report.study_last_page = last_page(n, 136);
    d.report.page_rows = 0;
    std::string line;  // each row, built in place
    for (int p = 0; p <= d.report.study_last_page; ++p) {
        for (int r = 1; r <= 34; ++r) {
            if (d.report.page_rows == 0) {
                for (int i = 0; i < 5; ++i) out.report_blank();
                out.report_line(
                    "                                      ********** 口　径　検　討　用 "
                    "********** 事業名 : " +
                    d.control.project_name);
                out.report_line(blanks(90) + case_title(d));
                out.report_line(rule);
                out.report_line(
                    "       節    点      口径     水頭     節    点      口径     水頭     節    "
                    "点      口径     水頭     節    点      口径     水頭");
                out.report_line(rule);
            }
            d.report.page_rows += 1;
            line.clear();
            const int s = r + 136 * p;
            if (s <= n) {
                line.assign(7, ' ');
                report_group(line, d, s);
                for (int g = 1; g <= 3 && s + 34 * g <= n; ++g) {
                    line.append(5, ' ');
                    report_group(line, d, s + 34 * g);
                }
            }
            out.report_line(line);
        }
        d.report.page_rows = 0;
        out.report_blank();
        out.report_new_page();
    }
}

}  // namespace

// write_diameter_study: the study of the case in the sizing pass, to the
// progress list and to the report; after case 1 the time at which printing
// starts.
void write_diameter_study(Run& run) {
    Tables& d = run.tables;
    if (d.pass() != Pass::Sizing || d.control.sizing_flag != 1) return;
    study_to_progress(run);
    study_to_report(run);
    if (d.case_no < 2) {
        OutputChannel& out = run.out;
        out.put_blank_progress();
        out.put_blank_progress();
        out.put_progress("            印刷開始時間  =  " + run.clock());
        for (int i = 0; i < 15; ++i) out.put_blank_progress();
        out.confirm_continue();
    }
}

// The study of the case as the report lists it: every section in order.
void record_diameter_study(Run& run) {
    const Tables& d = run.tables;
    CaseResults& c = run.results.case_results(d.case_no, d.control.case_name(d.case_no));
    c.study.clear();
    const int n = section_total(d);
    for (int s = 1; s <= n; ++s)
        c.study.push_back({s, d.study.study_from(s), d.study.study_to(s),
                           as_printed(d.study.study_diameter(s), 0),
                           as_printed(d.study.study_head(s), 2)});
}

}  // namespace pna
