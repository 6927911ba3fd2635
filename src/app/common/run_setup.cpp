/*
 * Shared steps around a run for both programs. refuse_files gathers the run's input and output
 * paths for one clash check, and prepare_run wires the data file, report path, file review and
 * results outputs into a Run before it starts. After the run, page_footer, closing_line and
 * exit_status turn the tables and RunEnd into printed text and a status.
 */
#include "app/common/run_setup.h"

#include "io/output_channel.h"
#include "prep/check/checker.h"
#include "prep/workbook/workbook.h"
#include "prep/workbook/workbook_tools.h"

namespace pna::app {

std::optional<std::string> refuse_files(const RunSetup& setup, const std::string& data_file,
                                        const std::filesystem::path& report_file) {
    // The data file, report, printer PDF and progress record are checked together with the results
    // outputs and the workbook's sheet names.
    return refuse_run_files({.data = data_file,
                             .report = report_file,
                             .printer_pdf = setup.printer_pdf,
                             .progress_record = setup.progress_record},
                            setup.results, prep::sheet_names());
}

void prepare_run(Run& run, const RunSetup& setup) {
    // An empty data path keeps the run's own default, and only a non-empty path can be taken as a
    // workbook below.
    if (!setup.data_path.empty()) run.tables.data_path = setup.data_path;
    run.out.set_report_path(setup.report_path);
    if (!setup.data_path.empty() && prep::is_workbook_path(setup.data_path))
        prep::use_workbook(run, setup.data_path);
    // The file check's findings are told before the calculation, as warnings.
    run.review_entries = prep::review_data_file;
    run.explain_read_error = prep::explain_read_error;
    attach_results_outputs(run, setup.results);
}

std::string page_footer(const Tables& d) {
    std::string footer = "事業名: " + d.control.project_name;
    // The case name is added only for a case number from 1 to case_count; case 0, for example,
    // prints the project alone.
    if (d.case_no >= 1 && d.case_no <= d.control.case_count)
        footer += "　　ケース名: " + d.control.case_name(d.case_no);
    return footer;
}

std::optional<std::string> closing_line(const RunEnd& end, const std::string& where) {
    const std::string partial =
        where.empty() ? std::string("報告書は書かれていません") : "途中までの報告書: " + where;
    if (end.reason == RunEnd::Reason::Declined) return "「いいえ」で計算を中止しました。" + partial;
    // An interrupted run's line begins with its diagnostic; a normal or failed run that wrote a
    // report only names where it went.
    if (end.reason == RunEnd::Reason::Interrupted) return end.diagnostic + "。" + partial;
    if (!where.empty()) return "報告書: " + where;
    return std::nullopt;
}

int exit_status(const RunEnd& end, bool strict, bool warned) {
    switch (end.reason) {
        case RunEnd::Reason::Normal:
            // A run that went on after warnings is not a clean one to the
            // strict: its report carries them, its status says so.
            return strict && warned ? kWarnedStatus : 0;
        case RunEnd::Reason::Declined:
            return 2;
        case RunEnd::Reason::Error:
            return 1;
        case RunEnd::Reason::Interrupted:
            return interrupted_status(end.signal);
    }
    // Reached only for a reason outside the four handled, which then counts as an error.
    return 1;
}

}  // namespace pna::app
