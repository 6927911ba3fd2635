/*
 * Holds the design steps that the command line and the window share: preparing the searched input,
 * checking and naming the output, writing the designed data file or its workbook, and pointing the
 * proving run at it. DesignInput turns a workbook into a data file inside a scratch folder it
 * owns, so its request is valid only while the object lives. write_design takes that request and
 * the search's outcome and changes only the diameters that differ from the input.
 * prove_design_by_run then sets the run to read the written file with the pressure check on.
 */
#include "app/common/design_setup.h"

#include "io/file_checks.h"
#include "io/format.h"
#include "io/output_plan.h"
#include "io/scratch_folder.h"
#include "prep/workbook/workbook_tools.h"

namespace pna::app {

// request_ starts as a copy of the request asked for. A plain data file leaves it as it is and
// needs no folder.
DesignInput::DesignInput(const optimise::DesignRequest& asked) : request_(asked) {
    if (!prep::is_workbook_path(asked.data_path)) return;
    const prep::DataFileOfBook data = prep::data_file_of_book(asked.data_path);
    folder_ = std::make_unique<ScratchFolder>("pna-design", "設計の作業フォルダ");
    // The data file takes the workbook's stem, so net.xlsx is searched as net.dat inside the
    // scratch folder.
    request_.data_path = folder_->path() / (asked.data_path.stem().string() + ".dat");
    write_file_atomically(request_.data_path, data.bytes, false);
    // Each pipe that the workbook marks is joined as "from-to", the same form that --existing
    // gives, and is added after the pipes already asked for.
    for (const auto& [from, to] : data.existing) request_.existing.push_back(from + "-" + to);
}

DesignInput::~DesignInput() = default;

std::filesystem::path default_designed_path(const std::filesystem::path& input) {
    std::filesystem::path ext = input.extension();
    if (ext.empty()) ext = ".dat";
    return input.parent_path() / (input.stem().string() + "_設計" + ext.string());
}

std::optional<std::string> design_output_mistake(const std::filesystem::path& input,
                                                 const std::filesystem::path& output,
                                                 const std::string& output_what) {
    // An empty name is told before the plan is consulted. Otherwise OutputPlan compares the output
    // with the input and reports a clash, such as the output being the input.
    if (output.empty()) return output_what + " の名前がありません";
    OutputPlan plan;
    plan.read(input, "データファイル");
    plan.write(output, output_what);
    return plan.clash();
}

std::string designed_file_exists_text(const std::filesystem::path& output) {
    return "設計データファイル " + output.string() + " はすでにあります";
}

std::string design_start_line(const optimise::DesignRequest& request,
                              const std::string& how_to_stop) {
    return "設計: " + request.data_path.string() + " の口径を最適化します (最長 " +
           plain_text(request.search.time_limit) + " 秒、" + how_to_stop +
           " でそれまでの最良の設計に)";
}

// Only pipes whose chosen diameter differs from the input are listed, keyed by record and slot.
// Unchanged pipes keep their bytes in the written file.
optimise::RecordDiameters changed_diameters(const optimise::DesignOutcome& outcome) {
    optimise::RecordDiameters changed;
    for (const optimise::PipeDesign& p : outcome.pipes)
        if (p.chosen != p.input) changed[{p.record, p.slot}] = p.chosen;
    return changed;
}

std::string write_design(const optimise::DesignRequest& request,
                         const optimise::DesignOutcome& outcome,
                         const std::filesystem::path& output, bool replace) {
    if (!prep::is_workbook_path(output)) {
        optimise::write_designed_file(request.data_path, output, changed_diameters(outcome),
                                      replace);
        return "設計データファイル: " + output.string();
    }
    // The book of the designed data file, made from that file as written.
    const ScratchFolder folder("pna-design", "設計の作業フォルダ");
    const std::filesystem::path designed = folder.path() / "designed.dat";
    // replace is false because the file goes into a newly made folder. The caller's replace
    // applies only to the workbook.
    optimise::write_designed_file(request.data_path, designed, changed_diameters(outcome), false);
    std::vector<prep::PipeEnds> existing;
    // The existing pipes are marked from the outcome, so the workbook also carries the pipes that
    // came from --existing.
    for (const optimise::PipeDesign& p : outcome.pipes)
        if (p.existing) existing.push_back({p.from, p.to});
    prep::write_book_of_data_file(designed, output, existing, replace);
    return "設計ワークブック: " + output.string();
}

void prove_design_by_run(RunSetup& setup, const std::filesystem::path& designed,
                         const optimise::DesignOutcome& outcome) {
    // The run reads the designed file instead of the searched input, and always checks the
    // pressures, whatever the results options asked for.
    setup.data_path = designed.string();
    setup.results.pressure_check = true;
    setup.results.extra_sheets.push_back(optimise::design_sheet(outcome));
}

}  // namespace pna::app
