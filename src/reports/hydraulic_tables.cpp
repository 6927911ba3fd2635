// 水理計算書: the node table and the pipe table of a case of the final pass,
// chosen by the print selection, 30 entries to a page.
#include "reports/hydraulic_tables.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/project_rules.h"
#include "model/run.h"
#include "reports/case_note.h"

namespace pna {

namespace {

constexpr float kEntriesPerPage = 30;

constexpr NumberMask kHead{"####0.##0"};
constexpr NumberMask kStaticHead{"#####0.##0"};
constexpr NumberMask kDiameter{"##,##0"};
constexpr NumberMask kC{"#####0"};
constexpr NumberMask kLength{"####,##0"};

bool is_small_pipe(const Tables& d, int i, int j) {
    return is_small_water_pipe(d.control.project_kind, d.loops.loop_diam(i, j));
}

void write_table_heading(Run& run, bool node_table) {
    OutputChannel& out = run.out;
    const Tables& d = run.tables;
    for (int k = 0; k < 5; ++k) out.report_blank();
    out.report_line(
        "                                      ********* 水　理　計　算　書 **********    事業名  "
        ":  " +
        d.control.project_name);
    out.report_line(blanks(94) + d.control.case_name(d.case_no));
    write_case_note(run);
    out.report_tab_line(10, node_table ? " ［節 点 デ - タ］ " : " ［管 路 デ - タ］ ");
    out.report_blank();
    const std::string rule = node_table ? std::string(55, '*') + " " : std::string(94, '*');
    out.report_tab_line(
        10, node_table ? "節点名     動水頭      地盤高     有効水頭      静水圧  "
                       : "始点     終点     呼び径     流速係数    管路長     流量       流速      "
                         "動水勾配    損失水頭 ");
    out.report_tab_line(10, rule);
    out.report_tab_line(10, node_table
                                ? "              (m)         (m)         (m)          (m)  "
                                : "                    (mm)      (C)        (m)       (L/s)       "
                                  "(m/s)      (0/00)         (m)  ");
    out.report_tab_line(10, rule);
    out.report_blank();
}

// Counts one entry of the page. After the table's last entry a full page is
// not ejected here: the table's closing eject ends it, so the printer gives no
// empty page.
void count_entry(Run& run, bool last) {
    Tables& d = run.tables;
    d.report.report_rows += 1;
    if (d.report.report_rows == kEntriesPerPage && !last) {
        d.report.report_rows = 0;
        run.out.report_new_page();
    }
}

// Every table ends its page: rows back to 0 and a page eject.
void end_table(Run& run) {
    run.tables.report.report_rows = 0;
    run.out.report_new_page();
}

// The first loop position, in loop and position order, that ends at each node
// name and that carries each section number: the rows of the two tables come
// from them. Built once per table over every position.
class FirstPositions {
  public:
    using Position = std::pair<int, int>;

    explicit FirstPositions(const Tables& d)
        : by_section_(static_cast<size_t>(std::max(d.network.sections(), 0)) + 1) {
        const int sections = static_cast<int>(by_section_.size()) - 1;
        for (int i = 1; i <= d.loops.loop_count; ++i) {
            const int secs = d.loops.secs(i);
            for (int j = 1; j <= secs; ++j) {
                by_end_.try_emplace(d.loops.loop_to(i, j), i, j);
                // Only a whole section number in the table's range names a row.
                const float v = d.loops.loop_sec_no(i, j);
                if (!(v >= 1 && v <= static_cast<float>(sections))) continue;
                const int s = static_cast<int>(v);
                if (static_cast<float>(s) != v) continue;
                Position& p = by_section_[static_cast<size_t>(s)];
                if (p.first == 0) p = {i, j};
            }
        }
    }

    const Position* ending_at(const std::string& node) const {
        const auto it = by_end_.find(node);
        return it == by_end_.end() ? nullptr : &it->second;
    }
    const Position* carrying(int s) const {
        if (s < 1 || static_cast<size_t>(s) >= by_section_.size()) return nullptr;
        const Position& p = by_section_[static_cast<size_t>(s)];
        return p.first == 0 ? nullptr : &p;
    }

  private:
    std::unordered_map<std::string, Position> by_end_;
    std::vector<Position> by_section_;  // {0, 0}: no position carries it
};

// The node table's row of node n: the source at the start of loop 1, any
// other node at the first loop position that ends at it; none when no
// position does.
struct NodeRow {
    std::string name;
    float grade = 0, ground = 0, effective = 0, static_head = 0;
};

// The first node of the node data is the source when loop 1 starts there.
bool is_source(const Tables& d, int n) {
    return n == 1 && d.loops.loop_count >= 1 && d.loops.loop_sec_count(1) >= 1 &&
           d.loops.node_name(1) == d.loops.loop_from(1, 1);
}

std::optional<NodeRow> node_row(const Tables& d, const FirstPositions& first, int n) {
    NodeRow r;
    if (is_source(d, n)) {
        // The source: its grade and static level at the start of loop 1.
        r.name = d.loops.loop_from(1, 1);
        r.grade = d.case_state.grade_start(1, 1);
        r.ground = d.network.node_gh(1);
        r.effective = r.grade - r.ground;
        r.static_head = d.case_state.static_start(1, 1) - d.case_state.gh_start(1, 1);
        return r;
    }
    const auto* p = first.ending_at(d.loops.node_name(n));
    if (!p) return std::nullopt;
    const auto [i, j] = *p;
    r.name = d.loops.loop_to(i, j);
    r.grade = d.case_state.grade_end(i, j);
    r.ground = d.case_state.gh_end(i, j);
    r.effective = d.case_state.grade_end(i, j) - d.case_state.gh_end(i, j);
    r.static_head = d.case_state.static_end(i, j) - d.case_state.gh_end(i, j);
    return r;
}

// The pipe table's values of section s: those of the first loop position that
// carries it.
struct PipeRow {
    int i = 0, j = 0;  // the loop position
    bool small = false;
    float diameter = 0, c = 0, length = 0;
    double flow = 0;
    float velocity = 0, gradient = 0;
    double head_loss = 0;
};

std::optional<PipeRow> pipe_row(const Tables& d, const FirstPositions& first, int s) {
    const auto* p = first.carrying(s);
    if (!p) return std::nullopt;
    const auto [i, j] = *p;
    PipeRow r;
    r.i = i;
    r.j = j;
    r.small = is_small_pipe(d, i, j);
    r.diameter = d.loops.loop_diam(i, j) * 1000.0f;
    r.c = d.case_state.loop_c(i, j);
    r.length = d.loops.loop_length(i, j);
    r.flow = d.case_state.loop_flow(i, j) * 1000.0;
    r.velocity = d.case_state.sec_velocity(i, j);
    r.gradient = d.case_state.sec_gradient(i, j) * 1000.0f;
    r.head_loss = d.case_state.loop_head_loss(i, j);
    return r;
}

void write_node_table(Run& run) {
    Tables& d = run.tables;
    const FirstPositions first(d);
    const int nodes = d.network.nodes();
    for (int n = 1; n <= nodes; ++n) {
        if (d.report.report_rows == 0) write_table_heading(run, true);
        if (const auto r = node_row(d, first, n)) {
            std::string line;
            line.reserve(64);
            append_padded(line, 5, r->name);
            line.append(3, ' ');
            append_right(line, kHead, r->grade);
            line.append(3, ' ');
            append_right(line, kHead, r->ground);
            line.append(3, ' ');
            append_right(line, kHead, r->effective);
            line.append(3, ' ');
            append_right(line, kStaticHead, r->static_head);
            run.out.report_tab_line(10, line);
        }
        count_entry(run, n == nodes);
    }
    end_table(run);
}

void write_pipe_table(Run& run) {
    Tables& d = run.tables;
    const FirstPositions first(d);
    const int sections = d.network.sections();
    for (int s = 1; s <= sections; ++s) {
        if (d.report.report_rows == 0) write_table_heading(run, false);
        if (const auto r = pipe_row(d, first, s)) {
            std::string line;
            line.reserve(112);
            append_padded(line, 6, d.loops.loop_from(r->i, r->j));
            line.append(3, ' ');
            append_padded(line, 6, d.loops.loop_to(r->i, r->j));
            line.append(3, ' ');
            append_right(line, kDiameter, r->diameter);
            line.append(3, ' ');
            // Small water-supply pipes are computed without C: the column stays blank.
            if (r->small)
                line.append(6, ' ');
            else
                append_right(line, kC, r->c);
            line.append(3, ' ');
            append_right(line, kLength, r->length);
            line.append(3, ' ');
            append_right(line, kHead, r->flow);
            line.append(3, ' ');
            append_right(line, kHead, r->velocity);
            line.append(3, ' ');
            append_right(line, kHead, r->gradient);
            line.append(3, ' ');
            append_right(line, kHead, r->head_loss);
            run.out.report_tab_line(10, line);
        }
        count_entry(run, s == sections);
    }
    end_table(run);
}

}  // namespace

// The report stage of a case: nothing in the sizing pass; in the final pass
// the node and pipe tables that the print selection asks for. The route
// listing is the case loop's next step.
void write_hydraulic_tables(Run& run) {
    const Tables& d = run.tables;
    if (d.pass() == Pass::Sizing) return;
    const int sel = d.control.print_selection;
    const bool node_table = sel != 2 && sel != 5;
    const bool pipe_table = sel != 2 && sel != 4 && sel != 5;
    if (node_table) write_node_table(run);
    if (pipe_table) write_pipe_table(run);
}

// The node and pipe tables of the case as values, whatever the print
// selection asks to print.
void record_hydraulic_tables(Run& run) {
    const Tables& d = run.tables;
    CaseResults& c = run.results.case_results(d.case_no, d.control.case_name(d.case_no));
    c.nodes.clear();
    c.pipes.clear();
    const FirstPositions first(d);
    const int nodes = d.network.nodes();
    c.nodes.reserve(static_cast<size_t>(std::max(nodes, 0)));
    c.pipes.reserve(static_cast<size_t>(std::max(d.network.sections(), 0)));
    for (int n = 1; n <= nodes; ++n) {
        const auto r = node_row(d, first, n);
        if (!r) continue;
        c.nodes.push_back({r->name, is_source(d, n), as_printed(r->grade, 3),
                           as_printed(r->ground, 3), as_printed(r->effective, 3),
                           as_printed(r->static_head, 3)});
    }
    const int sections = d.network.sections();
    for (int s = 1; s <= sections; ++s) {
        const auto r = pipe_row(d, first, s);
        if (!r) continue;
        PipeResult p;
        p.section = s;
        p.from = d.loops.loop_from(r->i, r->j);
        p.to = d.loops.loop_to(r->i, r->j);
        p.diameter = as_printed(r->diameter, 0);
        if (!r->small) p.c = as_printed(r->c, 0);
        p.length = as_printed(r->length, 0);
        p.flow = as_printed(r->flow, 3);
        p.velocity = as_printed(r->velocity, 3);
        p.gradient = as_printed(r->gradient, 3);
        p.head_loss = as_printed(r->head_loss, 3);
        c.pipes.push_back(std::move(p));
    }
}

}  // namespace pna
