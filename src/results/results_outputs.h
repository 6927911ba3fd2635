// What a run is asked to produce besides its report: the results workbook, the
// CSV tables and the pressure check. Both front ends fill a ResultsRequest
// (from the command line or the window's settings) and attach it to the run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "drawing/layout.h"
#include "drawing/value_classes.h"
#include "model/run.h"
#include "results/pressure_check.h"
#include "results/results_sheets.h"

namespace pna {

struct ResultsRequest {
    std::filesystem::path xlsx;     // empty: no workbook
    std::filesystem::path csv_dir;  // empty: no CSV tables
    bool pressure_check = false;    // the check also without a file
    LimitOverrides limits;
    std::filesystem::path drawing;  // empty: no drawing; else a .pdf, .svg or .dxf file
    // Paths for a grade profile each (--profile A,B,C): node names in order.
    std::vector<std::vector<std::string>> profile_paths;
    // Sheets written after the run's own tables, in the workbook and as CSV
    // files (the design report of `pna --design`).
    std::vector<ResultSheet> extra_sheets;
    // The network sheets' nodes and pipes in the colours of the check or of
    // the classes of a value.
    drawing::Colouring colouring;

    bool any() const {
        return !xlsx.empty() || !csv_dir.empty() || pressure_check || !drawing.empty();
    }
};

// The files of one run besides its results outputs.
struct RunFiles {
    std::filesystem::path data;         // the data file or the workbook read
    std::filesystem::path report;       // the report file (written when the report is not printed)
    std::filesystem::path printer_pdf;  // the printed report's PDF; empty: none given
    std::filesystem::path progress_record;  // the window's record of the progress list; empty: none
};

// Whether a run may start with these files: no output (report, printer PDF,
// results workbook, each results CSV file, drawing, the drawing's side file,
// progress record) is the same file as an input (the data file or workbook,
// the side file beside it) or another output, and the results CSV folder holds
// no data book (any of `data_book_sheets`, as .csv files, that the results do
// not write). The sentence naming both files when it may not.
std::optional<std::string> refuse_run_files(const RunFiles& files, const ResultsRequest& request,
                                            const std::vector<std::string>& data_book_sheets);

// Which project, data file and run a set of outputs belongs to: the workbook's
// sheet 情報 and the CSV folder's 実行情報.csv (two columns, 項目 and 内容).
struct RunInfo {
    std::string project;
    std::string data_file;  // absolute path
    std::string stamp;      // io/timestamp.h
};
inline constexpr const char* kRunInfoSheet = "情報";
inline constexpr const char* kRunInfoCsv = "実行情報";
ResultSheet run_info_sheet(const std::string& name, const RunInfo& info);

// Marks the cases in which hydrants flow (fire cases), from the node data.
void mark_hydrant_cases(const ControlData& control, const NetworkData& network, Results& results);

// The network the drawing lays out: the nodes in the order of the first
// case's node table (then any others), the pipes once each by section.
drawing::LayoutNetwork layout_network(const Results& results);

// The names of the results CSV files (and workbook sheets), without ".csv".
std::vector<std::string> results_sheet_names();

// When the request asks for anything, the run keeps its results and, after the
// last case, checks the pressures, lists the summary on the progress list and
// writes the files. The drawing takes its node positions from the side file
// beside the data file (written there by an automatic layout when missing) and
// is painted by the drawing module, loaded only then. A file that cannot be written ends the run
// through the error exit.
void attach_results_outputs(Run& run, const ResultsRequest& request);

}  // namespace pna
