// What the command line and the window do alike around a run: the files it
// may use, its set-up, the footer of its printed pages, the line that ends
// its progress and its exit status.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/driver.h"
#include "model/run.h"
#include "results/results_outputs.h"

namespace pna::app {

struct RunSetup {
    std::string data_path;              // empty: the run's default (PNA.DAT of the working folder)
    std::filesystem::path report_path;  // empty: the default report file
    std::filesystem::path printer_pdf;  // the PDF a printed report goes to, if any
    std::filesystem::path progress_record;  // the window's record of the progress, if any
    ResultsRequest results;
};

// Why the run may not start: an output would land on an input or on another
// output. `data_file` is the one the run reads, `report_file` where the
// report goes.
std::optional<std::string> refuse_files(const RunSetup& setup, const std::string& data_file,
                                        const std::filesystem::path& report_file);

// The data file (a workbook is read through its conversion), the report
// file, the data file's review before the calculation and the results
// outputs.
void prepare_run(Run& run, const RunSetup& setup);

// The footer of a printed page: the project and the case being printed.
std::string page_footer(const Tables& tables);

// The last line of the progress: where the report went, also when the run
// stopped; nothing when no report was begun and the run was not stopped.
std::optional<std::string> closing_line(const RunEnd& end, const std::string& where);

// 0 normal end (kWarnedStatus instead when `strict` and the run went on after
// warnings), 1 error, 2 stopped by いいえ, 128 + the signal when interrupted.
inline constexpr int kWarnedStatus = 3;
int exit_status(const RunEnd& end, bool strict, bool warned);

}  // namespace pna::app
