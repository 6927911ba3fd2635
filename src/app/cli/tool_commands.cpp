/*
 * Runs the data-file tools of the command line once parse_arguments has put the arguments into
 * Tools or Books mode. run_tool_command picks the synopsis of the mode and reports a parse error
 * with it; otherwise it hands over to tools or books. Both find the command option, gather the
 * other options into a request, check it for usage mistakes and clashes, and return the tool's
 * exit status. Every usage mistake prints its message, a blank line and the synopsis, and returns
 * 64.
 */
#include "app/cli/tool_commands.h"

#include <iostream>

#include "prep/tools.h"
#include "prep/workbook/workbook_tools.h"

namespace pna::app {

namespace {

constexpr int kUsageStatus = 64;

// The synopsis follows the message after a blank line, so a wrong command line shows at once how
// it should be written.
int usage_error(const std::string& why, const std::string& usage) {
    std::cerr << "pna: " << why << "\n\n" << usage;
    return kUsageStatus;
}

// The command given, its name and its input.
const Given* command_of(const Parsed& args) {
    // Returns the first option of the Command group. parse_tools refuses a second command, so
    // there is at most one.
    for (const Given& g : args.options)
        if (g.spec->group == Group::Command) return &g;
    return nullptr;
}

// A mistake in combining the options of --check, --import-inp and --export-inp.
std::optional<std::string> tools_mistake(const prep::ToolRequest& r, const std::string& command) {
    using prep::Tool;
    // The rules are tried in order and only the first that matches is told. For example, --check
    // -o x reports the first rule even if --force is given too.
    if (r.tool == Tool::Check && (!r.output.empty() || r.agricultural))
        return "--check は -o と --agricultural をとりません";
    if (r.tool != Tool::Check && r.output.empty())
        return command + " には -o 出力ファイルが必要です";
    if (r.tool == Tool::ExportInp && r.agricultural)
        return "--agricultural は --import-inp だけのものです";
    if (r.tool == Tool::Check && r.force) return "--check は --force をとりません";
    // sizing_given is set by any of --sizes, --provisional-diameter or --gradient, so one message
    // covers all three.
    if (r.tool != Tool::ImportInp && (r.verbose || r.sizing_given))
        return "--verbose、--sizes、--provisional-diameter、--gradient は --import-inp "
               "だけのものです";
    if (r.tool != Tool::ExportInp && r.sized) return "--sized は --export-inp だけのものです";
    return std::nullopt;
}

int tools(const Parsed& args) {
    const Given* command = command_of(args);
    prep::ToolRequest r;
    // Tools mode has only the three commands --check, --import-inp and --export-inp, so any id
    // other than the first two reads as ExportInp.
    r.tool = command->spec->id == Opt::Check       ? prep::Tool::Check
             : command->spec->id == Opt::ImportInp ? prep::Tool::ImportInp
                                                   : prep::Tool::ExportInp;
    // The command's own value is the tool's input. parse_tools does not pass command values
    // through value_mistake.
    r.input = command->value;
    for (const Given& g : args.options) {
        switch (g.spec->id) {
            case Opt::Output:
                r.output = g.value;
                break;
            case Opt::Agricultural:
                r.agricultural = true;
                break;
            case Opt::Force:
                r.force = true;
                break;
            case Opt::Verbose:
                r.verbose = true;
                break;
            case Opt::Sized:
                r.sized = true;
                break;
            case Opt::Sizes:
                // parse_tools checked these values with value_mistake, so the parse results
                // dereferenced here hold values.
                r.sizing.sizes_mm = *parse_number_list(g.value);
                r.sizing_given = true;
                break;
            case Opt::ProvisionalDiameter:
                r.sizing.provisional_mm = *parse_number(g.value);
                r.sizing_given = true;
                break;
            case Opt::Gradient:
                r.sizing.gradient_permille = *parse_number(g.value);
                r.sizing_given = true;
                break;
            default:
                break;
        }
    }
    // The option-combination rules run before tool_clash, so a wrong combination is told before
    // any clash between the files is looked for.
    if (auto mistake = tools_mistake(r, std::string(command->spec->name)))
        return usage_error(*mistake, tools_usage());
    if (auto clash = prep::tool_clash(r)) return usage_error(*clash, tools_usage());
    return prep::run_tool(r);
}

int books(const Parsed& args) {
    const Given* command = command_of(args);
    prep::BookRequest r;
    // Books mode has the four workbook and CSV commands, and default stands for the fourth,
    // DataToXlsx.
    switch (command->spec->id) {
        case Opt::DataFromXlsx:
            r.tool = prep::BookTool::DataFromXlsx;
            break;
        case Opt::DataToCsv:
            r.tool = prep::BookTool::DataToCsv;
            break;
        case Opt::DataFromCsv:
            r.tool = prep::BookTool::DataFromCsv;
            break;
        default:
            r.tool = prep::BookTool::DataToXlsx;
            break;
    }
    r.input = command->value;
    // args.value gives the last -o, or an empty string when none was given, which the next check
    // refuses.
    r.output = args.value(Opt::Output);
    r.force = args.has(Opt::Force);
    if (r.output.empty())
        return usage_error(std::string(command->spec->name) + " には -o 出力が必要です",
                           books_usage());
    if (auto clash = prep::book_clash(r)) return usage_error(*clash, books_usage());
    return prep::run_book_tool(r);
}

}  // namespace

int run_tool_command(const Parsed& args) {
    // The synopsis is picked before the error check, so a parse error in either mode is shown with
    // the synopsis of its own commands.
    const std::string usage = args.mode == Mode::Books ? books_usage() : tools_usage();
    if (args.error) return usage_error(*args.error, usage);
    return args.mode == Mode::Books ? books(args) : tools(args);
}

}  // namespace pna::app
