/*
 * Reads a printed report back into tables by watching for title lines. Each title sets the table
 * kind, the next non-blank line becomes the case name (except for the cost table), and the lines
 * after that are kept when they look like data. A title whose kind and case match the last table
 * reopens that table, so the pages of one table end up joined. The node and pipe tables share one
 * title and are told apart by their section headings.
 */
#include "support/report_parser.h"

#include <charconv>
#include <sstream>

namespace pna::test {

namespace {

struct Title {
    const char* mark;  // text that only the table's title line holds
    const char* kind;  // the kind, or "" when the next lines tell it
};

// The node and pipe tables share their title ("水理計算書" with wide blanks
// before 事業名); the route listing's title has one blank before it.
const Title kTitles[] = {
    {"********* 水　理　計　算　書 **********    事業名", ""},
    {"********* 水　理　計　算　書 ********** 事業名 :", "路線"},
    {"給　水　量　調　書", "給水量調書"},
    {"日 数 別 給 水 量 一 覧 表", "日数別給水量一覧表"},
    {"口　径　検　討", "口径検討"},
    {"概　算　工　事　費", "概算工事費"},
};

// Fields split at ASCII whitespace only, so the wide blanks in the Japanese text stay inside
// fields.
std::vector<std::string> split(const std::string& line) {
    std::istringstream s(line);
    std::vector<std::string> out;
    for (std::string f; s >> f;) out.push_back(f);
    return out;
}

// Only ASCII spaces are trimmed. A string that is all spaces gives an empty string.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A line counts as data when no field contains '*' or '(' and at least one field reads as a
// number. A line with either character is dropped even when it holds numbers.
bool is_data(const std::vector<std::string>& fields) {
    if (fields.empty()) return false;
    for (const std::string& f : fields)
        if (f.find('*') != std::string::npos || f.find('(') != std::string::npos) return false;
    for (const std::string& f : fields)
        if (is_printed_number(f)) return true;
    return false;
}

}  // namespace

// Commas are removed wherever they stand, so "1,250" reads as 1250 and "1,2,5" as 125. What
// remains must parse completely as a double, so "12m", "+5" and "" all fail.
bool is_printed_number(const std::string& field) {
    std::string t;
    for (char c : field)
        if (c != ',') t += c;
    if (t.empty()) return false;
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Uses the same comma removal. It gives 0 when nothing parses and the leading number when only a
// prefix parses, so check is_printed_number first.
double printed_number(const std::string& field) {
    std::string t;
    for (char c : field)
        if (c != ',') t += c;
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

std::vector<PrintedTable> parse_report(const std::vector<std::string>& lines) {
    std::vector<PrintedTable> tables;
    std::string kind, case_name;
    bool want_case = false;
    bool in_sections = false;  // the supply statement's table 3)
    PrintedTable* current = nullptr;
    // A page of the table that the last page began goes on with it.
    auto open = [&](const std::string& k) {
        if (!tables.empty() && tables.back().kind == k && tables.back().case_name == case_name) {
            current = &tables.back();
            return;
        }
        tables.push_back({k, case_name, {}, {}});
        current = &tables.back();
    };
    for (const std::string& line : lines) {
        bool title = false;
        // The loop does not stop at the first match, so if a line held several marks the last one
        // in kTitles would set the kind.
        for (const Title& t : kTitles) {
            if (line.find(t.mark) == std::string::npos) continue;
            title = true;
            kind = t.kind;
            current = nullptr;
            in_sections = false;
            // Every title except the cost table's expects a case line next. The cost table has
            // none, so its case name is cleared and it opens at once.
            want_case = kind != "概算工事費";
            if (!want_case) {
                case_name.clear();
                open(kind);
            }
        }
        if (title) continue;
        const std::vector<std::string> fields = split(line);
        if (fields.empty()) continue;
        // The first non-blank line after a title is the case name. The shared node/pipe title has
        // no kind yet, so its table opens only when a section heading arrives.
        if (want_case) {
            case_name = trim(line);
            want_case = false;
            if (!kind.empty()) open(kind);
            continue;
        }
        // Section headings switch between node and pipe tables while keeping the current case
        // name.
        if (line.find("［節 点 デ - タ］") != std::string::npos) {
            kind = "節点";
            open(kind);
            continue;
        }
        if (line.find("［管 路 デ - タ］") != std::string::npos) {
            kind = "管路";
            open(kind);
            continue;
        }
        // For the supply statement, only lines from its 3) heading onward are kept. in_sections is
        // reset at every title.
        if (kind == "給水量調書" && line.find("3) 区") != std::string::npos) in_sections = true;
        if (!current || kind.empty()) continue;
        if (kind == "給水量調書" && !in_sections) continue;
        // A route line whose first field is 管網, and the cost total line, are kept even though
        // is_data would drop them.
        const bool route_title = kind == "路線" && fields[0] == "管網";
        const bool total =
            kind == "概算工事費" && line.find("工事費（概算金額）") != std::string::npos;
        if (!route_title && !total && !is_data(fields)) continue;
        current->lines.push_back(line);
        current->rows.push_back(fields);
    }
    return tables;
}

// The pointers stay valid only while the vector passed in is not changed.
std::vector<const PrintedTable*> tables_of(const std::vector<PrintedTable>& tables,
                                           const std::string& kind) {
    std::vector<const PrintedTable*> out;
    for (const PrintedTable& t : tables)
        if (t.kind == kind) out.push_back(&t);
    return out;
}

}  // namespace pna::test
