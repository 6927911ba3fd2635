/*
 * Hangs the result outputs on a run: attach_results_outputs stores a callback in run.after_cases
 * which marks the fire cases, runs the pressure check, prints its summary, and then writes the
 * drawing, the workbook and the CSV folder as requested. refuse_run_files is the check made
 * beforehand; it lists every file the run reads or writes in an OutputPlan and returns the first
 * clash or refusal. Inside the callback the hydrant marks must be set before check_pressures reads
 * them, and every output is stamped with the same run time.
 */
#include "results/results_outputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "drawing/layout.h"
#include "io/file_checks.h"
#include "io/module_loader.h"
#include "io/output_plan.h"
#include "io/timestamp.h"
#include "model/project_rules.h"
#include "results/drawing_module.h"
#include "results/results_files.h"
#include "results/results_sheets.h"

namespace pna {

namespace {

// The comparison ignores case, so .PDF counts as .pdf; any other extension gives no format.
std::optional<drawing::DrawingFormat> drawing_format(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (ext == ".pdf") return drawing::DrawingFormat::Pdf;
    if (ext == ".svg") return drawing::DrawingFormat::Svg;
    if (ext == ".dxf") return drawing::DrawingFormat::Dxf;
    return std::nullopt;
}

void write_drawing(Run& r, const PressureCheck& check, const ResultsRequest& request,
                   const std::string& stamp) {
    const std::filesystem::path& file = request.drawing;
    OutputChannel& out = r.out;
    // Refused before anything is painted, so the data file is never overwritten by the drawing.
    if (same_file(file, r.tables.data_path))
        throw std::runtime_error("管網図の " + file.string() +
                                 " はデータファイルと同じファイルです");
    const drawing::LayoutNetwork net = layout_network(r.results);
    std::vector<std::string> warnings;
    // The positions come from the side file next to the data file; problems found there become
    // warnings rather than errors.
    const drawing::Positions positions = drawing::node_positions(net, r.tables.data_path, warnings);
    for (const std::string& w : warnings) out.warn(w);

    drawing::DrawingInput in;
    in.results = &r.results;
    in.positions = &positions;
    // Only the file name appears on the drawing, not its folder.
    in.data_file = std::filesystem::path(r.tables.data_path).filename().string();
    in.date = stamp;
    in.min_pressure = check.limits.min_pressure;
    in.min_head = check.min_head;
    in.max_pressure = check.limits.max_pressure;
    in.max_head = check.max_head;
    in.min_velocity = check.limits.min_velocity;
    in.max_velocity = check.limits.max_velocity;
    in.velocity_criterion = check.limits.velocity_rule == VelocityRule::Criterion;
    in.profile_paths = request.profile_paths;
    in.colouring = request.colouring;
    for (const CaseCheck& c : check.cases)
        in.case_minimums.push_back(
            {c.case_no, c.kind == CaseKind::Fire, c.min_pressure, c.min_head});
    // Each distinct source is listed once, in first-seen order: the water-supply defaults give the
    // ordinance and the design guide, two entries from four lines.
    for (const CriterionLine& c : criterion_lines(check))
        if (std::find(in.sources.begin(), in.sources.end(), c.source) == in.sources.end())
            in.sources.push_back(c.source);
    // Only failing nodes are passed on, but pipes include those under a caution, marked as such,
    // so the drawing can colour both.
    for (const NodeCheck& n : check.nodes)
        if (n.low() || n.high()) in.node_faults.push_back({n.case_no, n.node, n.low(), n.high()});
    for (const PipeCheck& p : check.pipes)
        if (p.verdict != Verdict::Pass)
            in.pipe_faults.push_back({p.case_no, p.section, p.slow, p.verdict == Verdict::Caution});

    const DrawResults draw = module_entry(kDrawResults);
    std::string bytes;
    // The module paints everything into memory and throws if it cannot, so the file is written
    // only after painting has succeeded.
    const drawing::DrawingSummary summary = draw(&in, *drawing_format(file), &bytes);
    write_file_atomically(file, bytes, true);
    out.put_progress("   管網図        " + file.string() + " (" + std::to_string(summary.pages) +
                     " ページ)");
    out.put_progress("   節点の位置    " + drawing::side_file_path(r.tables.data_path).string());
    if (summary.index_pages > 0)
        out.put_progress("   注記一覧      " + std::to_string(summary.index_pages) +
                         " ページ (込み合った管網図に置けない注記は番号 ※ で示します)");
    if (summary.crowded_labels > 0)
        out.put_progress("   重なった注記  " + std::to_string(summary.crowded_labels) +
                         " 個 (節点の位置のファイルで節点を動かせます)");
}

}  // namespace

// Builds one network from all cases: the first appearance of a node name and of a pipe section
// wins, so a later case reporting the same section with other ends is ignored.
drawing::LayoutNetwork layout_network(const Results& results) {
    drawing::LayoutNetwork net;
    std::set<std::string> nodes;
    std::set<int> sections;
    for (const CaseResults& c : results.cases) {
        for (const NodeResult& n : c.nodes)
            if (nodes.insert(n.name).second) net.nodes.push_back(n.name);
        for (const PipeResult& p : c.pipes)
            if (sections.insert(p.section).second) net.pipes.push_back({p.from, p.to, p.length});
    }
    return net;
}

void mark_hydrant_cases(const ControlData& control, const NetworkData& network, Results& results) {
    for (CaseResults& c : results.cases)
        c.hydrant_flow = case_has_hydrant_flow(control, network, c.case_no);
}

// Builds the sheets from empty results only to read their names, then adds the CSV run-info sheet,
// so the list matches the files that write_results_csv produces.
std::vector<std::string> results_sheet_names() {
    const Results none;
    const PressureCheck no_check;
    std::vector<std::string> names;
    for (const ResultSheet& sheet : results_sheets(none, no_check)) names.push_back(sheet.name);
    names.push_back(kRunInfoCsv);
    return names;
}

std::optional<std::string> refuse_run_files(const RunFiles& files, const ResultsRequest& request,
                                            const std::vector<std::string>& data_book_sheets) {
    namespace fs = std::filesystem;
    OutputPlan plan;
    plan.read(files.data, "データファイル");
    // The drawing's node positions: read when a drawing is made (and written
    // when missing), and never overwritten by another output in any case.
    const fs::path side = drawing::side_file_path(files.data);
    // When a drawing is requested the side file may be created, so it is planned as both read and
    // written; otherwise it is planned only as read, and only when it exists, which keeps any
    // other output off it.
    if (!request.drawing.empty())
        plan.read_and_write(side, "節点の位置のファイル");
    else if (fs::exists(side))
        plan.read(side, "節点の位置のファイル");
    plan.write(files.report, "報告書ファイル");
    plan.write(files.printer_pdf, "印刷の PDF (--printer-pdf)");
    plan.write(files.progress_record, "実行状況の記録");
    plan.write(request.xlsx, "結果のブック");
    plan.write(request.drawing, "管網図");
    if (!request.csv_dir.empty()) {
        const std::vector<std::string> results = results_sheet_names();
        for (const std::string& name : results)
            plan.write(request.csv_dir / (name + ".csv"), "結果の CSV");
        // A folder made by the data-file tools holds the project's data: the
        // results must not mix into it, even under names of their own.
        for (const std::string& name : data_book_sheets) {
            const fs::path sheet = request.csv_dir / (name + ".csv");
            std::error_code ec;
            // A data sheet whose name is also a result name is not refused here; the write planned
            // above already covers that file.
            if (std::find(results.begin(), results.end(), name) == results.end() &&
                fs::is_regular_file(sheet, ec))
                return "結果の CSV フォルダ " + request.csv_dir.string() + " にはデータのシート (" +
                       sheet.filename().string() +
                       ") があります。結果には別のフォルダを指定してください";
        }
    }
    // Returns no text when nothing clashes.
    return plan.clash();
}

ResultSheet run_info_sheet(const std::string& name, const RunInfo& info) {
    ResultSheet sheet;
    sheet.name = name;
    sheet.columns = {{"項目", "", ResultColumn::kText}, {"内容", "", ResultColumn::kText}};
    // The lambda holds its own copy of info, so the sheet can be written after the caller's
    // RunInfo is gone.
    sheet.rows = [info](const ResultRowWriter& write) {
        write({std::string("事業名"), info.project});
        write({std::string("データファイル"), info.data_file});
        write({std::string("計算日時"), info.stamp});
    };
    return sheet;
}

void attach_results_outputs(Run& run, const ResultsRequest& request) {
    // With nothing requested the run is left untouched, including keep_results.
    if (!request.any()) return;
    run.keep_results = true;
    // Every output of the run says which project, data file and run it
    // belongs to, so that a set mixed from two runs can be recognised.
    const std::string stamp = run_stamp();
    // request and stamp are captured by value because the callback runs after every case has been
    // computed, long after this call returns.
    run.after_cases = [request, stamp](Run& r) {
        OutputChannel& out = r.out;
        // Must come before check_pressures, which reads hydrant_flow to pick each case's minimum.
        mark_hydrant_cases(r.tables.control, r.tables.network, r.results);
        const PressureCheck check = check_pressures(
            r.results, resolve_limits(project_kind_of(r.results.project_kind), request.limits));
        out.put_blank_progress();
        for (const std::string& line : pressure_summary(check)) out.put_progress(line);
        if (!request.drawing.empty()) write_drawing(r, check, request, stamp);
        // A drawing alone, or just the summary, ends here without building the results book.
        if (request.xlsx.empty() && request.csv_dir.empty()) return;
        std::error_code ec;
        // The error code is given so that a failure of absolute() does not throw.
        const RunInfo info{r.tables.control.project_name,
                           std::filesystem::absolute(r.tables.data_path, ec).string(), stamp};
        ResultsBook book = results_book(r.results, check);
        // The request's extra sheets follow the results sheets and come before the run-info sheet
        // added below.
        book.sheets.insert(book.sheets.end(), request.extra_sheets.begin(),
                           request.extra_sheets.end());
        if (!request.xlsx.empty()) {
            book.sheets.push_back(run_info_sheet(kRunInfoSheet, info));
            write_results_xlsx(book, request.xlsx);
            // The workbook's run-info sheet is removed again so that the CSV folder gets its own
            // variant named kRunInfoCsv instead.
            book.sheets.pop_back();
            out.put_progress("   結果のブック  " + request.xlsx.string());
        }
        if (!request.csv_dir.empty()) {
            // The tables keep their shape; the run's particulars go beside them.
            book.sheets.push_back(run_info_sheet(kRunInfoCsv, info));
            write_results_csv(book.sheets, request.csv_dir);
            out.put_progress("   結果の CSV    " + request.csv_dir.string());
        }
    };
}

}  // namespace pna
