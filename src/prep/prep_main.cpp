// The command-line tools for preparing data files: --check, --import-inp and
// --export-inp.
#include "prep/prep_main.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "drawing/layout.h"
#include "io/data_file.h"
#include "io/file_checks.h"
#include "io/output_plan.h"
#include "io/text.h"
#include "prep/check/checker.h"
#include "prep/check/quiet_read.h"
#include "prep/inp/exporter.h"
#include "prep/inp/importer.h"
#include "prep/inp/inp.h"
#include "prep/inp/sized_diameters.h"
#include "prep/workbook/workbook_tools.h"

namespace pna::prep {

namespace {

// The side file of the drawing from the INP's coordinates, or nothing unless
// the reservoir and every junction have them.
std::string side_file_of(const InpNetwork& net) {
    // Builds an id-to-position map from every coordinate entry; a repeated id keeps its last
    // position because operator[] overwrites.
    drawing::Positions at;
    for (const auto& [id, x, y] : net.coordinates) at[id] = {x, y};
    std::vector<std::string> nodes;
    // Only reservoirs and junctions must have positions, reservoirs first; coordinates of other
    // ids are read but never used.
    for (const auto& [id, head] : net.reservoirs) nodes.push_back(id);
    for (const InpJunction& j : net.junctions) nodes.push_back(j.id);
    drawing::Positions used;
    for (const std::string& id : nodes) {
        auto it = at.find(id);
        // A single node without coordinates drops the whole side file, so a drawing with some
        // nodes placed and others not is never written.
        if (it == at.end()) return {};
        used.emplace(id, it->second);
    }
    // With no reservoirs and no junctions `used` stays empty and the result is the empty string,
    // which the caller takes as "write no side file".
    return used.empty() ? std::string() : drawing::side_file_text(used);
}

const char* kPrepUsage =
    "使い方: pna --check データファイル\n"
    "        pna --import-inp 管網.inp -o データファイル [--agricultural] [--force] [--verbose]\n"
    "                         [--sizes 口径,口径,...] [--provisional-diameter 口径] [--gradient "
    "‰]\n"
    "        pna --export-inp データファイル -o 管網.inp [--sized] [--force]\n"
    "  -o の出力ファイルがすでにあるときは --force を付けると置き換えます。\n"
    "  --verbose は同じ種類の警告を一つずつ示します。--sizes などは口径が仮の値 (1 mm 以下)\n"
    "  の管路を計算で決めるときの口径表 (mm)、仮口径 (mm) と仮動水勾配 (‰) です。\n"
    "  --sized は計算をして、計算が使った (決めた) 口径を書き出します。\n";

// Reads at most kMaxDataFileBytes, the same size limit as for a data file.
std::string read_file(const std::filesystem::path& p) {
    return read_regular_file(p, p.string(), kMaxDataFileBytes);
}

// The data file's own line ends and code page.
std::string to_data_file_bytes(const std::string& utf8) {
    // Each LF gets a CR in front before the text goes to CP932: "a\nb" becomes "a\r\nb".
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return utf8_to_cp932(crlf);
}

// Prints the reason, a blank line and the usage text to stderr; 64 sets usage errors apart from
// the status 1 of a tool that ran and failed.
int usage_error(const std::string& why) {
    std::cerr << "pna: " << why << "\n\n" << kPrepUsage;
    return 64;
}

// A number option's value: the whole text one finite number.
bool number_option(const std::string& text, double& value) {
    // Option numbers follow the data file's own number rules, so a value accepted here reads the
    // same as in a data file.
    return DataFile::parse_number(text, value);
}

// "50,75,100": numbers separated by commas.
bool number_list_option(const std::string& text, std::vector<double>& values) {
    // Clearing first keeps old values from mixing in; after a bad item `values` holds only the
    // items before it, and the caller rejects the option as a whole.
    values.clear();
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        double v;
        // For the last item `comma` is npos and substr clamps the count to the rest of the text:
        // "50,75" parses "50" (at 0, comma 2), then "75" (at 3) and returns.
        if (!number_option(text.substr(at, comma - at), v)) return false;
        values.push_back(v);
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

}  // namespace

// Scans every argument, so a command may stand anywhere among the options.
bool is_prep_command(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--check") || !std::strcmp(argv[i], "--import-inp") ||
            !std::strcmp(argv[i], "--export-inp"))
            return true;
    // No prep command found: the workbook commands are the other prep tools this entry point
    // serves.
    return is_workbook_command(argc, argv);
}

int prep_main(int argc, char** argv) {
    // Workbook commands take the whole command line to their own parser, before any argument here
    // is looked at.
    if (is_workbook_command(argc, argv)) return workbook_main(argc, argv);
    std::string command, input, output;
    bool agricultural = false;
    bool force = false;
    bool verbose = false;
    bool sized = false;
    bool sizing_given = false;
    SizingChoice sizing;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--check" || a == "--import-inp" || a == "--export-inp") {
            // A second command is refused here rather than replacing the first.
            if (!command.empty()) return usage_error("コマンドは一つだけ指定できます");
            command = a;
            if (i + 1 >= argc) return usage_error(a + " にはファイルが必要です");
            // The command's file is the next argument, consumed here so the loop does not read it
            // as an option.
            input = argv[++i];
        } else if (a == "-o") {
            if (i + 1 >= argc) return usage_error("-o には出力ファイルが必要です");
            output = argv[++i];
        } else if (a == "--agricultural") {
            agricultural = true;
        } else if (a == "--force") {
            force = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--sized") {
            sized = true;
        } else if (a == "--sizes" || a == "--provisional-diameter" || a == "--gradient") {
            if (i + 1 >= argc) return usage_error(a + " には値が必要です");
            const std::string v = argv[++i];
            // Set as soon as a sizing option appears, so the later checks refuse it for the other
            // commands and the import can warn when it goes unused.
            sizing_given = true;
            // --sizes fills the list of diameters, --gradient the gradient, and the remaining
            // case, --provisional-diameter, the provisional diameter.
            const bool ok = a == "--sizes"      ? number_list_option(v, sizing.sizes_mm)
                            : a == "--gradient" ? number_option(v, sizing.gradient_permille)
                                                : number_option(v, sizing.provisional_mm);
            if (!ok) return usage_error(a + " の値 " + v + " は数値ではありません");
        } else {
            return usage_error("不明な引数 " + a);
        }
    }
    // The option checks run after the loop, so options may come in any order before or after the
    // command.
    if (command == "--check" && (!output.empty() || agricultural))
        return usage_error("--check は -o と --agricultural をとりません");
    if (command != "--check" && output.empty())
        return usage_error(command + " には -o 出力ファイルが必要です");
    if (command == "--export-inp" && agricultural)
        return usage_error("--agricultural は --import-inp だけのものです");
    if (command == "--check" && force) return usage_error("--check は --force をとりません");
    if (command != "--import-inp" && (verbose || sizing_given))
        return usage_error(
            "--verbose、--sizes、--provisional-diameter、--gradient は --import-inp "
            "だけのものです");
    if (command != "--export-inp" && sized)
        return usage_error("--sized は --export-inp だけのものです");
    // The plan collects the input and every output file, so clash() can refuse a run whose output
    // would land on its input or on another output.
    OutputPlan plan;
    plan.read(input, "入力ファイル");
    plan.write(output, "出力ファイル");
    if (command == "--import-inp" && !output.empty())
        plan.write(drawing::side_file_path(output), "節点の位置のファイル");
    if (const auto clash = plan.clash()) return usage_error(*clash);

    try {
        // A workbook path is checked by the workbook checker, not as a data file.
        if (command == "--check" && is_workbook_path(input)) return check_workbook(input);
        if (command == "--check") {
            QuietRead r = read_quietly_file(input);
            // Fatal only when the read gave no fields at all; a file read in part still goes
            // through check_data and has its problems listed.
            if (r.fields.empty() && !r.error.empty()) {
                std::cout << input << ": " << r.error << '\n';
                return 1;
            }
            const auto problems = check_data(r);
            for (const Problem& p : problems)
                std::cout << input << ':' << (p.line > 0 ? std::to_string(p.line) + ":" : "") << ' '
                          << p.text << '\n';
            // Warnings are printed but not counted: a file with only warnings exits 0.
            const auto faults = std::count_if(problems.begin(), problems.end(),
                                              [](const Problem& p) { return !p.warning; });
            if (faults == 0) {
                std::cout << input << ": 問題はありません\n";
                return 0;
            }
            std::cout << input << ": 問題 " << faults << " 件\n";
            return 1;
        }
        if (command == "--import-inp") {
            InpNetwork net = parse_inp(read_file(input));
            Imported im = import_inp(net, agricultural, sizing);
            for (const std::string& w : warning_lines(im, verbose))
                std::cerr << "pna: 警告: " << w << '\n';
            // The INP's coordinates become the drawing's node positions, when
            // every node has them.
            const std::string xy = side_file_of(net);
            const std::filesystem::path side = drawing::side_file_path(output);
            // The side file's existence is checked before anything is written, so a refusal leaves
            // neither file changed.
            if (!xy.empty() && !force && std::filesystem::exists(side))
                throw std::runtime_error(side.string() +
                                         " がすでにあります (--force で置き換えます)");
            // The data file is written in the data file's CR LF and CP932 form; the side file is
            // written as side_file_text returns it.
            write_file_atomically(output, to_data_file_bytes(im.data_text), force);
            std::cout << output << " を書きました\n";
            if (!xy.empty()) {
                write_file_atomically(side, xy, force);
                std::cout << side.string() << " を書きました\n";
            }
            if (!im.sizing_note.empty()) std::cout << im.sizing_note << '\n';
            // No sizing note means no pipe had a provisional diameter, so the sizing options given
            // had nothing to act on.
            if (im.sizing_note.empty() && sizing_given)
                std::cerr << "pna: 警告: 口径が仮の値 (1 mm 以下) の管路がないので、--sizes、"
                             "--provisional-diameter、--gradient は使いませんでした\n";
            return 0;
        }
        QuietRead r = read_quietly_file(input);
        // The export needs a complete read; for a partial one it prints where reading stopped and
        // sends the user to --check.
        if (!r.complete) {
            std::cerr << "pna: " << input
                      << (r.error_line > 0 ? ":" + std::to_string(r.error_line) : "") << ": "
                      << r.error << " (--check で確かめてください)\n";
            return 1;
        }
        PipeDiameters calculated;
        // With --sized the diameters come from a calculation run on the input; without it the
        // export uses the file's own diameters (null pointer).
        if (sized) calculated = calculated_diameters(input);
        Exported ex = export_inp(r, sized ? &calculated : nullptr);
        for (const std::string& w : ex.not_exported)
            std::cerr << "pna: 書き出していません: " << w << '\n';
        write_file_atomically(output, ex.inp_text, force);
        std::cout << output << " を書きました\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pna: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace pna::prep
