#include "app/common/design_setup.h"

#include "io/format.h"
#include "io/output_plan.h"
#include "prep/workbook/workbook_tools.h"

namespace pna::app {

std::filesystem::path default_designed_path(const std::filesystem::path& input) {
    std::filesystem::path ext = input.extension();
    if (ext.empty() || prep::is_workbook_path(input)) ext = ".dat";
    return input.parent_path() / (input.stem().string() + "_設計" + ext.string());
}

std::optional<std::string> design_output_mistake(const std::filesystem::path& input,
                                                 const std::filesystem::path& output,
                                                 const std::string& output_what) {
    if (output.empty()) return output_what + " の名前がありません";
    // The design reads and writes data files: a workbook is made one first.
    if (prep::is_workbook_path(input) || prep::is_workbook_path(output))
        return "口径の最適化はデータファイルを読み書きします。ワークブックは --data-from-xlsx "
               "でデータファイルにしてください";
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

optimise::RecordDiameters changed_diameters(const optimise::DesignOutcome& outcome) {
    optimise::RecordDiameters changed;
    for (const optimise::PipeDesign& p : outcome.pipes)
        if (p.chosen != p.input) changed[{p.record, p.slot}] = p.chosen;
    return changed;
}

std::string write_design(const optimise::DesignRequest& request,
                         const optimise::DesignOutcome& outcome,
                         const std::filesystem::path& output, bool replace) {
    optimise::write_designed_file(request.data_path, output, changed_diameters(outcome), replace);
    return "設計データファイル: " + output.string();
}

void prove_design_by_run(RunSetup& setup, const std::filesystem::path& designed,
                         const optimise::DesignOutcome& outcome) {
    setup.data_path = designed.string();
    setup.results.pressure_check = true;
    setup.results.extra_sheets.push_back(optimise::design_sheet(outcome));
}

}  // namespace pna::app
