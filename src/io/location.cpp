/*
 * Builds Location values for the common kinds of place and renders any Location as one Japanese
 * phrase for diagnostics; LocatedError puts that phrase in front of the rest of its message. Each
 * factory sets only its own fields, leaving the others at their "none" values (false, 0, -1,
 * empty), which describe() skips.
 */
#include "io/location.h"

#include <utility>

namespace pna {

Location Location::data_line(std::string file, int line, std::string section) {
    return {
        .in_data_file = true, .file = std::move(file), .line = line, .section = std::move(section)};
}

Location Location::of_case(int case_no, std::string case_name) {
    return {.case_no = case_no, .case_name = std::move(case_name)};
}

Location Location::of_loop(int loop) {
    return {.loop = loop};
}

Location Location::loop_section(int loop, int position, std::string from, std::string to) {
    return {.loop = loop, .position = position, .from = std::move(from), .to = std::move(to)};
}

Location Location::of_node(int node, std::string name) {
    return {.node = node, .node_name = std::move(name)};
}

// The data-file part, when present, starts the text; each later part is joined after " の ": case 2
// named 渇水期 in loop 3 gives "ケース 2 (渇水期) の 管網 3". A Location with nothing set gives an empty text.
std::string describe(const Location& w) {
    std::string s;
    auto join = [&s](const std::string& part) {
        if (!s.empty()) s += " の ";
        s += part;
    };
    if (w.in_data_file) {
        s = "データファイル";
        if (!w.file.empty()) s += " " + w.file;
        // A line_text takes the place of the line number.
        if (!w.line_text.empty())
            s += " の " + w.line_text;
        else if (w.line > 0)
            s += " の " + std::to_string(w.line) + " 行目";
        if (!w.section.empty()) s += " (" + w.section + ")";
    }
    if (w.case_no >= 0) {
        std::string c = "ケース " + std::to_string(w.case_no);
        if (!w.case_name.empty()) c += " (" + w.case_name + ")";
        join(c);
    }
    if (w.loop > 0) {
        std::string l = "管網 " + std::to_string(w.loop);
        if (w.position > 0)
            l += " の区間 " + std::to_string(w.position) + " (" + w.from + " - " + w.to + ")";
        join(l);
    }
    if (w.node > 0) join("節点 " + w.node_name + " (" + std::to_string(w.node) + " 番目)");
    return s;
}

// The base is built before where_, so describe() reads where before it is moved into the member.
LocatedError::LocatedError(Location where, const std::string& rest)
    : std::runtime_error(describe(where) + rest), where_(std::move(where)) {}

}  // namespace pna
