// The options of both programs in one table: what the parser accepts, what
// --help prints and what the manual pages and the shell completion say all
// come from it, so they cannot disagree.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pna::app {

enum class Program { Cli, Gui };
enum class Language { Japanese, English };

// Which parser takes an option: a run of the calculation, the data-file tools
// (check, INP), the workbook tools, or the window.
enum class Mode { Run, Tools, Books, Window };

enum class Opt {
    Help,
    Version,
    EndOfOptions,
    Yes,
    Strict,
    Report,
    PrinterPdf,
    ResultsXlsx,
    ResultsCsv,
    PressureCheck,
    MinPressure,
    FireMinPressure,
    MaxPressure,
    MinVelocity,
    MaxVelocity,
    VelocityCriterion,
    Drawing,
    DrawingColour,
    Profile,
    Check,
    ImportInp,
    ExportInp,
    DataToXlsx,
    DataFromXlsx,
    DataToCsv,
    DataFromCsv,
    Output,
    Agricultural,
    Force,
    Verbose,
    Sizes,
    ProvisionalDiameter,
    Gradient,
    Sized,
    Design,
    DesignTime,
    DesignSeed,
    Existing,
    MinDiameter,
    MaxDiameter,
};

// What an option's value is, which decides how it is checked and completed.
enum class ValueKind {
    None,
    File,        // any file name
    DataFile,    // a data file (*.DAT) or a workbook
    Workbook,    // a workbook (*.xlsx)
    Inp,         // an INP network (*.inp)
    Folder,      // a folder
    Limit,       // a number, 0 or more
    Number,      // a number
    NumberList,  // numbers separated by commas
    Drawing,     // a file name ending in .pdf, .svg or .dxf
    NodePath,    // node names separated by commas, two or more
    PipeList,    // pipes FROM-TO separated by commas
    Colouring,   // check, or head and velocity or gradient, separated by commas
};

// Where --help and the manual pages list an option.
enum class Group {
    Run,      // the run's own options
    Command,  // a command of the data-file tools (with its synopsis)
    Tool,     // an option of those commands
    Info,     // --help, --version, --
    Results,  // the results outputs
    Window,   // the window's
};

struct OptionSpec {
    Opt id;
    std::string_view name;        // "--report"
    std::string_view short_name;  // "-y", or empty
    Mode mode;
    Group group;
    ValueKind value;
    std::string_view value_ja;  // the value's placeholder: "報告書ファイル"
    std::string_view value_en;  // "REPORT"
    std::string_view help_ja;   // lines of help ('\n' between them)
    std::string_view help_en;
    // The usage mistake when the value is missing.
    std::string_view missing_ja;
    // A note listed before the option in the help (a heading of what follows).
    std::string_view heading_ja;
    std::string_view heading_en;
    // An option that means nothing without another: a run that gives it
    // without that one is a usage mistake.
    std::optional<Opt> needs = std::nullopt;
};

// Every option of both programs, in the order of the help.
std::span<const OptionSpec> option_table();
const OptionSpec& option(Opt id, Mode mode);

// A command of the data-file tools and the options it takes, in the order of
// its synopsis.
struct CommandSpec {
    Opt command;
    std::string_view output_ja;  // the -o placeholder, empty when none
    std::string_view output_en;
    std::vector<Opt> options;
};
std::span<const CommandSpec> command_table();

// One option as given, with its value.
struct Given {
    const OptionSpec* spec;
    std::string value;
};

// The arguments read against the table: the mode, the options and operands in
// their order, or the first usage mistake (without "pna: ").
struct Parsed {
    Mode mode = Mode::Run;
    std::vector<Given> options;
    std::vector<std::string> operands;
    std::optional<std::string> error;
    // --help or --version, when given before any mistake; nothing after it is read.
    std::optional<Opt> info;
    bool has(Opt id) const;
    // The value of the last one given, or empty.
    std::string value(Opt id) const;
};
Parsed parse_arguments(Program program, int argc, const char* const* argv);

// A finite number, the whole text.
std::optional<double> parse_number(std::string_view text);
// A limit of the pressure check: a finite number, 0 or more, the whole text.
std::optional<double> parse_limit(std::string_view text);
// "50,75,100": numbers separated by commas.
std::optional<std::vector<double>> parse_number_list(std::string_view text);
// "A,B,C": node names separated by commas, two or more, none empty.
std::optional<std::vector<std::string>> parse_node_path(std::string_view text);
// "A-B,C-D": pipes named by their two nodes joined by "-", separated by commas
// (blanks around a pipe left out).
std::optional<std::vector<std::string>> parse_pipe_list(std::string_view text);

// The texts the programs print.
std::string help_text(Program program);
std::string tools_usage();  // after a mistake in a data-file tool's arguments
std::string books_usage();  // after a mistake in a workbook tool's arguments
std::string version_line(Program program);

// The manual page (man(7) markup) and the bash completion script.
std::string manual_page(Program program, Language language);
std::string bash_completion();

}  // namespace pna::app
