// The command-line tools for preparing data files: --check, --import-inp and
// --export-inp.
#include "prep/tools.h"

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
    // Positions by id from all coordinate entries; a repeated id keeps its last position.
    drawing::Positions at;
    for (const auto& [id, x, y] : net.coordinates) at[id] = {x, y};
    std::vector<std::string> nodes;
    for (const auto& [id, head] : net.reservoirs) nodes.push_back(id);
    for (const InpJunction& j : net.junctions) nodes.push_back(j.id);
    drawing::Positions used;
    for (const std::string& id : nodes) {
        auto it = at.find(id);
        // One node without a position means no side file at all, never a partial drawing.
        if (it == at.end()) return {};
        used.emplace(id, it->second);
    }
    // No reservoirs and no junctions give an empty map and so the empty string, which run_tool
    // takes as "no side file".
    return used.empty() ? std::string() : drawing::side_file_text(used);
}

std::string read_file(const std::filesystem::path& p) {
    return read_regular_file(p, p.string(), kMaxDataFileBytes);
}

}  // namespace

// run_tool does not call this itself, so a caller checks it before run_tool; the side file path is
// added for ImportInp because the import may write it.
std::optional<std::string> tool_clash(const ToolRequest& request) {
    const std::string& input = request.input;
    const std::string& output = request.output;
    OutputPlan plan;
    plan.read(input, "入力ファイル");
    plan.write(output, "出力ファイル");
    if (request.tool == Tool::ImportInp && !output.empty())
        plan.write(drawing::side_file_path(output), "節点の位置のファイル");
    return plan.clash();
}

// Same steps as the command-line runner, with the parsed options taken from the request instead of
// argv.
int run_tool(const ToolRequest& request) {
    const std::string& input = request.input;
    const std::string& output = request.output;
    const bool force = request.force;
    try {
        if (request.tool == Tool::Check && is_workbook_path(input)) return check_workbook(input);
        if (request.tool == Tool::Check) {
            QuietRead r = read_quietly_file(input);
            // A read that gave no fields and an error is fatal; a partial read is still checked
            // for problems.
            if (r.fields.empty() && !r.error.empty()) {
                std::cout << input << ": " << r.error << '\n';
                return 1;
            }
            const auto problems = check_data(r);
            for (const Problem& p : problems)
                std::cout << input << ':' << (p.line > 0 ? std::to_string(p.line) + ":" : "") << ' '
                          << p.text << '\n';
            // Only problems that are not warnings count toward the exit status of 1.
            const auto faults = std::count_if(problems.begin(), problems.end(),
                                              [](const Problem& p) { return !p.warning; });
            if (faults == 0) {
                std::cout << input << ": 問題はありません\n";
                return 0;
            }
            std::cout << input << ": 問題 " << faults << " 件\n";
            return 1;
        }
        if (request.tool == Tool::ImportInp) {
            InpNetwork net = parse_inp(read_file(input));
            Imported im = import_inp(net, request.agricultural, request.sizing);
            for (const std::string& w : warning_lines(im, request.verbose))
                std::cerr << "pna: 警告: " << w << '\n';
            // The INP's coordinates become the drawing's node positions, when
            // every node has them.
            const std::string xy = side_file_of(net);
            const std::filesystem::path side = drawing::side_file_path(output);
            // Refuses before any write when the side file exists and force is off, so neither file
            // is left changed.
            if (!xy.empty() && !force && std::filesystem::exists(side))
                throw std::runtime_error(side.string() +
                                         " がすでにあります (--force で置き換えます)");
            // The data file is written with CR LF line ends in CP932.
            write_file_atomically(output, to_data_file_bytes(im.data_text), force);
            std::cout << output << " を書きました\n";
            if (!xy.empty()) {
                write_file_atomically(side, xy, force);
                std::cout << side.string() << " を書きました\n";
            }
            if (!im.sizing_note.empty()) std::cout << im.sizing_note << '\n';
            // Sizing options were given but no pipe had a provisional diameter, so they went
            // unused.
            if (im.sizing_note.empty() && request.sizing_given)
                std::cerr << "pna: 警告: 口径が仮の値 (1 mm 以下) の管路がないので、--sizes、"
                             "--provisional-diameter、--gradient は使いませんでした\n";
            return 0;
        }
        QuietRead r = read_quietly_file(input);
        // The export needs a complete read and says where reading stopped.
        if (!r.complete) {
            std::cerr << "pna: " << input
                      << (r.error_line > 0 ? ":" + std::to_string(r.error_line) : "") << ": "
                      << r.error << " (--check で確かめてください)\n";
            return 1;
        }
        PipeDiameters calculated;
        if (request.sized) calculated = calculated_diameters(input);
        // A null pointer exports the file's own diameters; with sized the diameters the
        // calculation used.
        Exported ex = export_inp(r, request.sized ? &calculated : nullptr);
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
