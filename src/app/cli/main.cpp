// pna: runs one calculation on a data file in a terminal.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include "app/cli/cli_console.h"
#include "app/cli/design_command.h"
#include "app/cli/tool_commands.h"
#include "app/common/design_setup.h"
#include "app/common/options.h"
#include "app/common/run_setup.h"
#include "engine/driver.h"
#include "io/file_checks.h"
#include "io/module_loader.h"
#include "io/qt/printer_module.h"

namespace {

constexpr int kUsageStatus = 64;

// A usage mistake is told in one line, with where the help is.
int usage_error(const std::string& what) {
    std::cerr << "pna: " << what << '\n' << "pna --help で使い方を表示します\n";
    return kUsageStatus;
}

// The results outputs and the limits of the pressure check the options ask for.
pna::ResultsRequest results_request(const pna::app::Parsed& args) {
    using namespace pna;
    ResultsRequest results;
    for (const app::Given& g : args.options) {
        switch (g.spec->id) {
            case app::Opt::ResultsXlsx:
                results.xlsx = g.value;
                break;
            case app::Opt::ResultsCsv:
                results.csv_dir = g.value;
                break;
            case app::Opt::Drawing:
                results.drawing = g.value;
                break;
            case app::Opt::DrawingColour:
                results.colouring = *drawing::parse_colouring(g.value);
                break;
            case app::Opt::Profile:
                results.profile_paths.push_back(*app::parse_node_path(g.value));
                break;
            case app::Opt::PressureCheck:
                results.pressure_check = true;
                break;
            case app::Opt::VelocityCriterion:
                results.limits.velocity_rule = VelocityRule::Criterion;
                results.pressure_check = true;
                break;
            case app::Opt::MinPressure:
            case app::Opt::FireMinPressure:
            case app::Opt::MaxPressure:
            case app::Opt::MinVelocity:
            case app::Opt::MaxVelocity: {
                const double v = *app::parse_limit(g.value);
                const app::Opt id = g.spec->id;
                (id == app::Opt::MinPressure       ? results.limits.min_pressure
                 : id == app::Opt::FireMinPressure ? results.limits.fire_min_pressure
                 : id == app::Opt::MaxPressure     ? results.limits.max_pressure
                 : id == app::Opt::MinVelocity     ? results.limits.min_velocity
                                                   : results.limits.max_velocity) = v;
                results.pressure_check = true;
                break;
            }
            default:
                break;
        }
    }
    return results;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pna;
    // Progress output going away (a pager closed, `| head`) must not kill the
    // calculation: writes to a closed pipe fail with EPIPE instead, and the
    // report is still finished.
    std::signal(SIGPIPE, SIG_IGN);
    const app::Parsed args = app::parse_arguments(app::Program::Cli, argc, argv);
    if (args.mode != app::Mode::Run) return app::run_tool_command(args);
    if (args.error) return usage_error(*args.error);
    if (args.info == app::Opt::Help) {
        std::cout << app::help_text(app::Program::Cli);
        return 0;
    }
    if (args.info == app::Opt::Version) {
        std::cout << app::version_line(app::Program::Cli);
        return 0;
    }

    if (const auto mistake = app::design_mistake(args)) return usage_error(*mistake);

    app::RunSetup setup;
    if (!args.operands.empty()) setup.data_path = args.operands.front();
    // A design is proved by a run of the designed data file, with its
    // pressure check.
    const bool design = args.has(app::Opt::Design);
    if (design) setup.data_path = args.value(app::Opt::Output);
    setup.report_path = args.value(app::Opt::Report);
    setup.printer_pdf = args.value(app::Opt::PrinterPdf);
    setup.results = results_request(args);
    if (design) setup.results.pressure_check = true;

    CliConsole console(args.has(app::Opt::Yes), std::cin, std::cout, std::cerr,
                       isatty(STDOUT_FILENO) == 1);
    console.echo_answers(isatty(STDIN_FILENO) != 1);
    Run run(console);
    app::prepare_run(run, setup);
    // Nothing is written until every output is known to land on no input and
    // on no other output.
    if (const auto refused = app::refuse_files(setup, run.tables.data_path, run.out.report_file()))
        return usage_error(*refused);
    if (design) {
        const auto designed = app::run_design_command(args, setup.results);
        if (const int* status = std::get_if<int>(&designed)) return *status;
        // The design report goes into the results outputs of the run too.
        app::prove_design_by_run(setup, args.value(app::Opt::Output),
                                 std::get<optimise::DesignOutcome>(designed));
        attach_results_outputs(run, setup.results);
    }
    // The printer support (and with it Qt) is loaded only when a printed
    // report starts.
    const std::filesystem::path printer_pdf = setup.printer_pdf;
    run.out.set_printer_factory([&run, printer_pdf]() -> std::unique_ptr<ReportSink> {
        auto open = module_entry(qtprint::kOpenPrintedReport);
        qtprint::PrintOptions options;
        options.footer = [&run] { return app::page_footer(run.tables); };
        return std::unique_ptr<ReportSink>(open(&run.out, printer_pdf.c_str(), &options));
    });
    const RunEnd end = execute_run(run);
    const std::string where = run.out.report_where();
    if (!printer_pdf.empty() && run.out.output_dest() == 1 && !where.empty())
        std::cerr << "pna: 制御レコード1の結果が 1 のため報告書はファイルに書かれました。"
                     "--printer-pdf の "
                  << printer_pdf.string() << " には何も印刷していません\n";
    if (const auto line = app::closing_line(end, where)) std::cout << *line << '\n';
    return app::exit_status(end, args.has(app::Opt::Strict), !run.out.warnings().empty());
}
