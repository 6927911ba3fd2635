/*
 * Builds the run's result tables as ResultSheet values: each has its columns and the notes above
 * it, and a rows callback that writes the rows only when it is called. Column headings are built
 * at once from the cases in case order, but the rows read the Results and PressureCheck through
 * references captured by the callbacks. Both must therefore outlive the sheets until every
 * callback has run. The tables that span cases line items up with CaseGrid, so each node, pipe or
 * supply section gets one row and each case gets a column. results_sheets gathers every table in a
 * fixed order, results_book adds the project name, and sheet_rows runs one callback into a vector.
 */
#include "results/results_sheets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace pna {

namespace {

using Row = ResultRow;

// A text column: no unit, kText in place of a decimal count, and the last flag off.
ResultColumn text(std::string title) {
    return {std::move(title), {}, ResultColumn::kText, false};
}
// A numeric column; the title, unit, decimals and last flag go into ResultColumn unchanged.
ResultColumn number(std::string title, std::string unit, int decimals, bool grouped = false) {
    return {std::move(title), std::move(unit), decimals, grouped};
}
// The case-number column that leads every per-case table; whole numbers without a unit.
ResultColumn case_column() {
    return number("ケース", "", 0);
}

// An absent optional becomes an empty cell rather than zero.
ResultCell opt(const std::optional<double>& v) {
    return v ? ResultCell(*v) : ResultCell();
}

// The case number becomes a numeric cell, so it is written as a number in the column from
// case_column.
ResultCell case_cell(int case_no) {
    return static_cast<double>(case_no);
}

// Agricultural projects name the kind by case number: case 1 is 普通期 and every other case is 輪番日.
// Other projects name it by whether hydrants flow in the case.
std::string case_kind_text(ProjectKind project, const CaseResults& c) {
    if (project == ProjectKind::Agricultural) return c.case_no == 1 ? "普通期" : "輪番日";
    return c.hydrant_flow ? "火災時" : "平常時";
}

// Per-case column titles, e.g. ("有効水頭", 3) gives "有効水頭 ケース3".
std::string case_heading(const std::string& title, int case_no) {
    return title + " ケース" + std::to_string(case_no);
}

// The items of a table that spans the cases (nodes, pipes, sections): each
// item once, in the order first met through the cases, with its value in
// every case (nullptr where the case has none).
template <class Item, class Key>
class CaseGrid {
  public:
    // The first pass gives each key a row the first time it is met, keeping that item as the row's
    // representative; emplace refuses a key already seen. The second pass fills a flat table,
    // row-major by item then case. E.g. case A holds nodes x, y and case B holds y, z: rows are x,
    // y, z, and (z, A) and (x, B) stay nullptr. The grid only points at the items, so the cases
    // must outlive it.
    template <class ItemsOf, class KeyOf>
    CaseGrid(const std::vector<const CaseResults*>& order, ItemsOf items_of, KeyOf key_of)
        : cases_(order.size()) {
        for (const CaseResults* c : order)
            for (const Item& x : items_of(*c))
                if (at_.emplace(key_of(x), first_.size()).second) first_.push_back(&x);
        // One slot per item and case; every slot starts as nullptr so an item missing from a case
        // reads as absent.
        value_.assign(first_.size() * cases_, nullptr);
        for (size_t ci = 0; ci < cases_; ++ci)
            for (const Item& x : items_of(*order[ci])) value_[at_.at(key_of(x)) * cases_ + ci] = &x;
    }
    size_t size() const { return first_.size(); }
    const Item& first(size_t i) const { return *first_[i]; }
    // nullptr when case ci has no item of row i.
    const Item* in(size_t i, size_t ci) const { return value_[i * cases_ + ci]; }
    // std::map::at throws std::out_of_range for a key no case holds.
    size_t index_of(const Key& key) const { return at_.at(key); }

  private:
    // Number of cases, the row stride of value_.
    size_t cases_;
    // Per row, the item from the first case that had its key.
    std::vector<const Item*> first_;
    // Flat item-by-case table: row i, case ci lives at i * cases_ + ci.
    std::vector<const Item*> value_;
    // Key to row index, in the order the keys were first met.
    std::map<Key, size_t> at_;
};

// The criteria above the tables that judge.
std::vector<SheetNote> criteria_notes(const PressureCheck& k) {
    std::vector<SheetNote> notes;
    // The heading names the overall verdict, and shows by its text whether velocity takes part in
    // it (Criterion) or only gives a caution.
    notes.push_back({"照査基準 (総合判定 " + verdict_text(k.verdict) +
                         (k.limits.velocity_rule == VelocityRule::Criterion
                              ? ": 動水圧・静水圧・流速による)"
                              : ": 動水圧・静水圧による。流速は注意)"),
                     {},
                     0,
                     false,
                     {}});
    for (const CriterionLine& c : criterion_lines(k)) {
        std::string t =
            c.item + " " + c.value + " " + c.rule + " (" + c.applies + ")  出典: " + c.source;
        // The proviso is added in quotes only when there is one.
        if (!c.proviso.empty()) t += "「" + c.proviso + "」";
        notes.push_back({t, {}, 0, false, {}});
    }
    notes.push_back(
        {"換算: 水 1000 kg/m3、重力加速度 9.80665 m/s2 (1 MPa = 101.972 m)、水頭はミリメートルまで",
         {},
         0,
         false,
         {}});
    return notes;
}

// A node's verdict in one case is the worse of its minimum and maximum pressure verdicts.
Verdict node_verdict(const NodeCheck& n) {
    return worse(n.min_verdict, n.max_verdict);
}

// One row per checked case, in the check's case order; the criteria stand above the table.
ResultSheet case_sheet(const Results& r, const PressureCheck& k) {
    ResultSheet s{
        "ケース",
        {case_column(), text("ケース名"), text("種別"), number("最小動水圧", "MPa", -2),
         number("最小動水圧", "m", 3), text("判定の仕方"), number("不可の節点", "箇所", 0),
         number("流速が範囲外の管路", "本", 0), text("判定")},
        {},
        criteria_notes(k)};
    s.rows = [&r, &k](const ResultRowWriter& write) {
        for (const CaseCheck& c : k.cases) {
            // find_case can return nullptr, and the kind cell is then left as an empty string.
            const CaseResults* cr = r.find_case(c.case_no);
            // Fire cases are marked "を超える" and other cases "以上"; the out-of-range pipe count adds
            // caution and failed pipes.
            const bool fire = c.kind == CaseKind::Fire;
            write({case_cell(c.case_no), c.case_name,
                   cr ? case_kind_text(k.project, *cr) : std::string(), c.min_pressure, c.min_head,
                   std::string(fire ? "を超える" : "以上"), static_cast<double>(c.failed_nodes),
                   static_cast<double>(c.caution_pipes + c.failed_pipes), verdict_text(c.verdict)});
        }
    };
    return s;
}

// Nodes x cases: every node once with its ground height, its effective and
// static head and verdict in every case, and its worst case.
ResultSheet node_comparison_sheet(const Results& r, const PressureCheck& k) {
    // Only the headings are built here; the rows callback rebuilds the same case order later, so
    // headings and cells line up.
    const std::vector<const CaseResults*> order = r.in_case_order();
    std::vector<ResultColumn> cols{text("節点名"), number("地盤高", "m", 3)};
    for (const CaseResults* c : order)
        cols.push_back(number(case_heading("有効水頭", c->case_no), "m", 3));
    for (const CaseResults* c : order)
        cols.push_back(number(case_heading("静水圧", c->case_no), "m", 3));
    for (const CaseResults* c : order) cols.push_back(text(case_heading("判定", c->case_no)));
    for (ResultColumn c : {number("最低有効水頭", "m", 3), number("そのケース", "", 0),
                           number("最小余裕", "m", 3), number("そのケース", "", 0)})
        cols.push_back(std::move(c));
    cols.push_back(text("総合判定"));
    ResultSheet s{"節点比較", std::move(cols), {}, criteria_notes(k), 1};
    s.rows = [&r, &k](const ResultRowWriter& write) {
        // The order is computed again because the callback runs after this function has returned.
        const std::vector<const CaseResults*> order = r.in_case_order();
        const size_t cases = order.size();
        // Case number to column index, used to place each NodeCheck in the grid.
        std::map<int, size_t> case_at;
        for (size_t i = 0; i < cases; ++i) case_at[order[i]->case_no] = i;
        const CaseGrid<NodeResult, std::string> grid(
            order, [](const CaseResults& c) -> const auto& { return c.nodes; },
            [](const NodeResult& n) { return n.name; });
        // The checks laid out like the grid; a node has no check in a case where its slot stays
        // nullptr. A check naming a node that is in no case's table makes index_of throw.
        std::vector<const NodeCheck*> judged(grid.size() * cases, nullptr);
        for (const NodeCheck& n : k.nodes)
            judged[grid.index_of(n.node) * cases + case_at[n.case_no]] = &n;
        // One row buffer is reused; clearing it at each node keeps its capacity.
        Row row;
        for (size_t i = 0; i < grid.size(); ++i) {
            row.clear();
            row.emplace_back(grid.first(i).name);
            row.emplace_back(grid.first(i).ground);
            const NodeResult* lowest = nullptr;
            int lowest_case = 0;
            const NodeCheck* tightest = nullptr;
            // A node with no check in any case keeps NotJudged; worse() folds in each case's
            // verdict.
            Verdict overall = Verdict::NotJudged;
            for (size_t ci = 0; ci < cases; ++ci) {
                const NodeResult* n = grid.in(i, ci);
                row.push_back(n ? ResultCell(n->effective) : ResultCell());
                // The lowest effective head over the cases; the strict < keeps the earlier case on
                // a tie.
                if (n && (!lowest || n->effective < lowest->effective)) {
                    lowest = n;
                    lowest_case = order[ci]->case_no;
                }
            }
            for (size_t ci = 0; ci < cases; ++ci) {
                const NodeResult* n = grid.in(i, ci);
                row.push_back(n ? ResultCell(n->static_head) : ResultCell());
            }
            for (size_t ci = 0; ci < cases; ++ci) {
                const NodeCheck* c = judged[i * cases + ci];
                if (!c) {
                    row.emplace_back();
                    continue;
                }
                row.emplace_back(verdict_text(node_verdict(*c)));
                overall = worse(overall, node_verdict(*c));
                // Checks with source set still count toward the overall verdict, but are left out
                // of the smallest margin.
                if (!c->source && (!tightest || c->margin() < tightest->margin())) tightest = c;
            }
            // The four summary cells are left empty when no case holds the node or no check
            // qualifies.
            row.push_back(lowest ? ResultCell(lowest->effective) : ResultCell());
            row.push_back(lowest ? case_cell(lowest_case) : ResultCell());
            row.push_back(tightest ? ResultCell(tightest->margin()) : ResultCell());
            row.push_back(tightest ? case_cell(tightest->case_no) : ResultCell());
            row.emplace_back(verdict_text(overall));
            write(row);
        }
    };
    return s;
}

// A pipe's type as the route listing names it (the first position that
// carries the section), by section.
std::map<int, std::string> pipe_types(const std::vector<const CaseResults*>& order) {
    // Device positions carry no pipe type and are skipped; emplace keeps the first type met for a
    // section across all cases and routes.
    std::map<int, std::string> types;
    for (const CaseResults* c : order)
        for (const RouteResult& route : c->routes)
            for (const RoutePosition& p : route.positions)
                if (!p.device) types.emplace(p.section, p.type);
    return types;
}

// Pipes x cases: every pipe once with what does not change between cases, its
// flow, velocity and gradient in every case, and its fastest case.
ResultSheet pipe_comparison_sheet(const Results& r, const PressureCheck& k) {
    const std::vector<const CaseResults*> order = r.in_case_order();
    std::vector<ResultColumn> cols{number("区間", "", 0),
                                   text("始点"),
                                   text("終点"),
                                   text("管種"),
                                   number("呼び径", "mm", 0, true),
                                   number("管路長", "m", 0, true),
                                   number("流速係数C", "", 0)};
    for (const CaseResults* c : order)
        cols.push_back(number(case_heading("流量", c->case_no), "L/s", 3));
    for (const CaseResults* c : order)
        cols.push_back(number(case_heading("流速", c->case_no), "m/s", 3));
    for (const CaseResults* c : order)
        cols.push_back(number(case_heading("動水勾配", c->case_no), "0/00", 3));
    cols.push_back(number("最大流速", "m/s", 3));
    cols.push_back(number("そのケース", "", 0));
    cols.push_back(text("流速の判定"));
    ResultSheet s{"管路比較", std::move(cols), {}, {}, 1};
    s.rows = [&r, &k](const ResultRowWriter& write) {
        const std::vector<const CaseResults*> order = r.in_case_order();
        const size_t cases = order.size();
        std::map<int, size_t> case_at;
        for (size_t i = 0; i < cases; ++i) case_at[order[i]->case_no] = i;
        // Types come from the route listings because PipeResult carries none; a section with no
        // route position gets an empty cell.
        const std::map<int, std::string> types = pipe_types(order);
        const CaseGrid<PipeResult, int> grid(
            order, [](const CaseResults& c) -> const auto& { return c.pipes; },
            [](const PipeResult& p) { return p.section; });
        // Same layout as the grid; as with nodes, a check whose section is in no case's pipes
        // makes index_of throw.
        std::vector<const PipeCheck*> judged(grid.size() * cases, nullptr);
        for (const PipeCheck& p : k.pipes)
            judged[grid.index_of(p.section) * cases + case_at[p.case_no]] = &p;
        Row row;
        for (size_t i = 0; i < grid.size(); ++i) {
            const PipeResult& p = grid.first(i);
            row.clear();
            auto type = types.find(p.section);
            row.insert(row.end(), {static_cast<double>(p.section), p.from, p.to,
                                   type == types.end() ? std::string() : type->second, p.diameter,
                                   p.length, opt(p.c)});
            // Member pointers give all flows, then all velocities, then all gradients, each across
            // the cases, in the order of the headings.
            for (auto field : {&PipeResult::flow, &PipeResult::velocity, &PipeResult::gradient})
                for (size_t ci = 0; ci < cases; ++ci) {
                    const PipeResult* v = grid.in(i, ci);
                    row.push_back(v ? ResultCell(v->*field) : ResultCell());
                }
            const PipeResult* fastest = nullptr;
            int fastest_case = 0;
            Verdict overall = Verdict::NotJudged;
            for (size_t ci = 0; ci < cases; ++ci) {
                const PipeResult* v = grid.in(i, ci);
                // Compared by magnitude, so a negative velocity counts by its size; the strict >
                // keeps the earlier case on a tie.
                if (v && (!fastest || std::fabs(v->velocity) > std::fabs(fastest->velocity))) {
                    fastest = v;
                    fastest_case = order[ci]->case_no;
                }
                // The velocity verdict is the worst over the cases that have a check; without any
                // check it stays NotJudged.
                if (const PipeCheck* c = judged[i * cases + ci])
                    overall = worse(overall, c->verdict);
            }
            row.push_back(fastest ? ResultCell(std::fabs(fastest->velocity)) : ResultCell());
            row.push_back(fastest ? case_cell(fastest_case) : ResultCell());
            row.emplace_back(verdict_text(overall));
            write(row);
        }
    };
    return s;
}

// Case numbers as a short list in case order: 1, 2, 4〜7 (a run of three or
// more as a range).
std::string case_list(const std::vector<int>& cases) {
    // Trace for 1, 2, 4, 5, 6, 7: at i=0 the run reaches j=1, too short, so j falls back to 0 and
    // "1" is written. Next "2" is written alone, since 4 does not follow 2. Then the run 4 to 7
    // gives "4〜7", for "1, 2, 4〜7". An empty list gives "".
    std::string out;
    for (size_t i = 0; i < cases.size();) {
        size_t j = i;
        while (j + 1 < cases.size() && cases[j + 1] == cases[j] + 1) ++j;
        // A run of only two numbers is written as single numbers, so 1, 2 stays "1, 2".
        if (j < i + 2) j = i;
        if (!out.empty()) out += ", ";
        out += std::to_string(cases[i]);
        // Runs are found only between neighbours, so unsorted input just produces shorter runs.
        if (j > i) out += "〜" + std::to_string(cases[j]);
        i = j + 1;
    }
    return out;
}

// Every 不可 and 注意 of the check with its cases: a row per node and
// criterion or per pipe, in node and pipe order, with the cases where it
// fails or cautions and the value and margin of its worst case; the criteria
// stand above the table.
ResultSheet check_sheet(const PressureCheck& k) {
    ResultSheet s{
        "水圧照査",
        {text("対象"), number("区間", "", 0), text("節点・管路"), text("照査項目"), text("ケース"),
         number("ケース数", "", 0), number("最も不利なケース", "", 0), number("水頭", "m", 3),
         number("余裕", "m", 3), number("流速", "m/s", 3), number("余裕", "m/s", 3), text("判定")},
        {},
        criteria_notes(k)};
    s.rows = [&k](const ResultRowWriter& write) {
        // One table row, gathered over every case in which the same node and criterion, or pipe
        // and limit, is not passed.
        struct Entry {
            bool pipe = false;
            int section = 0;
            std::string name, item;
            std::vector<int> cases;
            int worst_case = 0;
            double value = 0, margin = 0;
            Verdict verdict = Verdict::Fail;
        };
        std::vector<Entry> entries;
        std::map<std::string, size_t> at;
        // The key joins a kind prefix ("n" or "p"), the name and the criterion with a newline, so
        // nodes and pipes never merge. The first hit starts the entry with its own case. Each
        // later hit adds its case, and takes over value, margin and worst case when its margin is
        // strictly smaller.
        auto add = [&](const std::string& key, Entry e) {
            auto [it, fresh] = at.emplace(key, entries.size());
            if (fresh) {
                e.cases = {e.worst_case};
                entries.push_back(std::move(e));
                return;
            }
            Entry& x = entries[it->second];
            x.cases.push_back(e.worst_case);
            if (e.margin < x.margin) {
                x.worst_case = e.worst_case;
                x.value = e.value;
                x.margin = e.margin;
            }
        };
        for (const NodeCheck& n : k.nodes) {
            // Low-pressure items differ for fire and ordinary cases, so the two get separate rows
            // under separate keys.
            if (n.low()) {
                const std::string item = n.kind == CaseKind::Fire ? "最小動水圧・火災時 (有効水頭)"
                                                                  : "最小動水圧 (有効水頭)";
                add("n" + n.node + "\n" + item, {false,
                                                 0,
                                                 n.node,
                                                 item,
                                                 {},
                                                 n.case_no,
                                                 n.effective,
                                                 n.min_margin,
                                                 n.min_verdict});
            }
            if (n.high())
                add("n" + n.node + "\nmax", {false,
                                             0,
                                             n.node,
                                             "最大静水圧 (静水頭)",
                                             {},
                                             n.case_no,
                                             n.static_head,
                                             n.max_margin,
                                             n.max_verdict});
        }
        for (const PipeCheck& p : k.pipes) {
            // Passing pipes make no row; any other verdict is listed under its lower or upper
            // velocity limit.
            if (p.verdict == Verdict::Pass) continue;
            const std::string item = p.slow ? "流速 (下限)" : "流速 (上限)";
            add("p" + std::to_string(p.section) + "\n" + item, {true,
                                                                p.section,
                                                                p.from + " - " + p.to,
                                                                item,
                                                                {},
                                                                p.case_no,
                                                                p.velocity,
                                                                p.margin,
                                                                p.verdict});
        }
        // Nodes before pipes, each in the order first met.
        std::stable_partition(entries.begin(), entries.end(),
                              [](const Entry& e) { return !e.pipe; });
        // Node rows fill the head and head-margin columns, pipe rows fill the velocity columns and
        // the section; the other pair stays empty.
        for (const Entry& e : entries) {
            const ResultCell value = e.value, margin = e.margin;
            write({std::string(e.pipe ? "管路" : "節点"),
                   e.pipe ? ResultCell(static_cast<double>(e.section)) : ResultCell(), e.name,
                   e.item, case_list(e.cases), static_cast<double>(e.cases.size()),
                   case_cell(e.worst_case), e.pipe ? ResultCell() : value,
                   e.pipe ? ResultCell() : margin, e.pipe ? value : ResultCell(),
                   e.pipe ? margin : ResultCell(), verdict_text(e.verdict)});
        }
    };
    return s;
}

// Per case, a row per node, for data tools (a CSV file only: the workbook
// holds the same values in 節点比較).
ResultSheet node_sheet(const Results& r) {
    ResultSheet s{"節点",
                  {case_column(), text("節点名"), number("動水頭", "m", 3),
                   number("有効水頭", "m", 3), number("静水圧", "m", 3)},
                  {},
                  {}};
    // Left out of the workbook, so this table exists only as a CSV file.
    s.in_workbook = false;
    s.rows = [&r](const ResultRowWriter& write) {
        for (const CaseResults* c : r.in_case_order())
            for (const NodeResult& n : c->nodes)
                write({case_cell(c->case_no), n.name, n.grade, n.effective, n.static_head});
    };
    return s;
}

// Per case, a row per pipe, for data tools (a CSV file only: the workbook
// holds the same values in 管路比較, the head loss as gradient x length).
ResultSheet pipe_sheet(const Results& r) {
    ResultSheet s{
        "管路",
        {case_column(), number("区間", "", 0), number("流量", "L/s", 3), number("流速", "m/s", 3),
         number("動水勾配", "0/00", 3), number("損失水頭", "m", 3)},
        {},
        {}};
    // CSV only, like 節点.
    s.in_workbook = false;
    s.rows = [&r](const ResultRowWriter& write) {
        for (const CaseResults* c : r.in_case_order())
            for (const PipeResult& p : c->pipes)
                write({case_cell(c->case_no), static_cast<double>(p.section), p.flow, p.velocity,
                       p.gradient, p.head_loss});
    };
    return s;
}

// Routes x cases: a row per line of the listing (the start node of a route at
// position 0, then every position) with what the node and pipe sheets do not
// hold: the route's place, and per case the cumulative loss, the grade and the
// static head as the route walks them, and the change of a device. The lines
// are those of the first case; every case lists the same routes.
ResultSheet route_sheet(const Results& r) {
    // As in the comparison sheets, only the headings are built from this order; the callback reads
    // it again.
    const std::vector<const CaseResults*> order = r.in_case_order();
    std::vector<ResultColumn> cols{number("管網NO", "", 0),  text("種別"), number("位置", "", 0),
                                   number("区間", "", 0),    text("始点"), text("節点"),
                                   number("地盤高", "m", 3), text("装置")};
    for (const CaseResults* c : order)
        cols.push_back(number(case_heading("逓加損失", c->case_no), "m", 3));
    for (const CaseResults* c : order)
        cols.push_back(number(case_heading("動水位", c->case_no), "m", 3));
    for (const CaseResults* c : order)
        cols.push_back(number(case_heading("静水頭", c->case_no), "m", 3));
    for (const CaseResults* c : order)
        cols.push_back(number(case_heading("装置水頭", c->case_no), "m", ResultColumn::kGeneral));
    ResultSheet s{"路線", std::move(cols), {}, {}, 6};
    s.rows = [&r](const ResultRowWriter& write) {
        const std::vector<const CaseResults*> order = r.in_case_order();
        // Without cases there is no listing, so no rows are written.
        if (order.empty()) return;
        const CaseResults& first = *order.front();
        Row row;
        for (size_t i = 0; i < first.routes.size(); ++i) {
            const RouteResult& route = first.routes[i];
            const std::string kind = route.open ? "開路線" : "閉管網";
            // The route in every case, when it has it.
            std::vector<const RouteResult*> in(order.size(), nullptr);
            // A case has the route only when its route at the same index carries the same number;
            // otherwise its columns stay empty.
            for (size_t ci = 0; ci < order.size(); ++ci)
                if (i < order[ci]->routes.size() && order[ci]->routes[i].number == route.number)
                    in[ci] = &order[ci]->routes[i];
            // k runs one past the positions: k=0 is the route's start node and k=n is position
            // n-1. A route of 3 positions gives 4 rows.
            for (size_t k = 0; k <= route.positions.size(); ++k) {
                const RoutePosition* p = k ? &route.positions[k - 1] : nullptr;
                row.clear();
                // Row 0 shows the start node's name and ground height with no section or start
                // column; later rows show the pipe's section, ends and end ground.
                row.insert(row.end(),
                           {static_cast<double>(route.number), kind, static_cast<double>(k),
                            p ? ResultCell(static_cast<double>(p->section)) : ResultCell(),
                            p ? ResultCell(p->from) : ResultCell(), p ? p->to : route.start_name,
                            p ? p->end.ground : route.start.ground,
                            p && p->device ? ResultCell(p->device_label) : ResultCell()});
                // The position of the case, the start node at 0.
                auto at = [&](size_t ci) -> const RoutePosition* {
                    const RouteResult* x = in[ci];
                    // nullptr for row 0 and for rows past that case's positions.
                    return x && k && k <= x->positions.size() ? &x->positions[k - 1] : nullptr;
                };
                for (size_t ci = 0; ci < order.size(); ++ci) {
                    const RoutePosition* q = at(ci);
                    // Cumulative loss is shown only for pipe positions, not at devices or the
                    // start node.
                    row.push_back(q && !q->device ? ResultCell(q->cum_loss) : ResultCell());
                }
                for (size_t ci = 0; ci < order.size(); ++ci) {
                    const RoutePosition* q = at(ci);
                    // At row 0 the grade comes from the case's own start node; in a case without
                    // the route the cell stays empty.
                    if (q)
                        row.emplace_back(q->end.grade);
                    else
                        row.push_back(in[ci] && !k ? ResultCell(in[ci]->start.grade)
                                                   : ResultCell());
                }
                for (size_t ci = 0; ci < order.size(); ++ci) {
                    const RoutePosition* q = at(ci);
                    if (q)
                        row.emplace_back(q->end.static_head);
                    else
                        row.push_back(in[ci] && !k ? ResultCell(in[ci]->start.static_head)
                                                   : ResultCell());
                }
                for (size_t ci = 0; ci < order.size(); ++ci) {
                    const RoutePosition* q = at(ci);
                    // The device change appears only at device positions.
                    row.push_back(q && q->device ? ResultCell(q->device_change) : ResultCell());
                }
                write(row);
            }
        }
    };
    return s;
}

// Table 2) of the supply statement per case: what changes between cases.
ResultSheet design_supply_sheet(const Results& r) {
    ResultSheet s{"設計給水量",
                  {case_column(), number("給水量", "m3/D", 3, true),
                   number("消火栓", "m3/D", 0, true), number("合計", "m3/D", 3, true)},
                  {},
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        // Cases without a supply design are skipped rather than given empty rows.
        for (const CaseResults* c : r.in_case_order())
            if (c->supply_design)
                write({case_cell(c->case_no), c->supply_design->supply, c->supply_design->hydrant,
                       c->supply_design->total});
    };
    return s;
}

// Tables 1) and 2) of the supply statement that every case shares: the unit
// supply and population, the kinds of miscellaneous supply; from the first
// case that has them.
ResultSheet unit_supply_sheet(const Results& r) {
    ResultSheet s{"単位水量",
                  {text("区分"), number("単位水量", "L/D", 0, true), number("現況", "人", 0, true),
                   number("将来", "人", 0, true), number("合計", "人", 0, true),
                   number("数量", "", 0, true), number("給水量", "m3/D", 2, true)},
                  {},
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        // Only the first case with a supply design is written; the return ends the loop after it.
        for (const CaseResults* c : r.in_case_order()) {
            if (!c->supply_design) continue;
            const SupplyDesign& x = *c->supply_design;
            // The population row fills the unit supply and the population columns, with count and
            // supply empty; each kind row fills the other columns.
            write({std::string("給水人口"),
                   x.unit_supply,
                   x.present,
                   x.future,
                   x.population,
                   {},
                   {}});
            for (const SupplyKind& kind : x.kinds)
                write({kind.name, kind.unit, {}, {}, {}, kind.count, kind.supply});
            return;
        }
    };
    return s;
}

// Table 3) of the supply statement, one row per section: what every case
// shares (population, daily maximum, peak ratio, supply) once, then each
// case's hydrant, miscellaneous and total supply side by side. Should a
// section's shared values differ between cases, each case keeps its own.
class SupplyTable {
  public:
    // order_ is declared before grid_, so it is set before grid_'s constructor reads it.
    explicit SupplyTable(const Results& r)
        : order_(r.in_case_order()),
          grid_(
              order_, [](const CaseResults& c) -> const auto& { return c.supply; },
              [](const SupplyResult& x) { return std::make_pair(x.from, x.to); }) {
        // A single section whose population, daily maximum, peak ratio or supply differs from its
        // first case turns the whole table to per-case shared columns. The values are compared
        // with exact equality.
        for (size_t i = 0; i < grid_.size(); ++i)
            for (size_t ci = 0; ci < order_.size(); ++ci)
                if (const SupplyResult* x = grid_.in(i, ci); x && !same_shared(grid_.first(i), *x))
                    shared_ = false;
    }

    ResultSheet sheet() const {
        std::vector<ResultColumn> cols{text("始点"), text("終点")};
        // Without a case number: the columns every case shares.
        const auto shared_columns = [](int case_no) {
            const auto h = [&](const char* t) {
                return case_no ? case_heading(t, case_no) : std::string(t);
            };
            return std::vector<ResultColumn>{
                number(h("給水人口"), "人", 2, true), number(h("日最大"), "m3/D", 2, true),
                number(h("時間比"), "", 2, true), number(h("給水量"), "m3/D", 2, true)};
        };
        // Shared values get one column group with unnumbered titles; otherwise each case gets its
        // own group in front of its hydrant and total columns.
        if (shared_)
            for (ResultColumn& c : shared_columns(0)) cols.push_back(std::move(c));
        for (const CaseResults* c : order_) {
            if (!shared_)
                for (ResultColumn& col : shared_columns(c->case_no)) cols.push_back(std::move(col));
            for (ResultColumn col : {number(case_heading("消火栓", c->case_no), "m3/D", 2, true),
                                     number(case_heading("雑水量", c->case_no), "m3/D", 2, true),
                                     number(case_heading("合計", c->case_no), "m3/D", 2, true),
                                     number(case_heading("合計", c->case_no), "L/s", 3, true)})
                cols.push_back(std::move(col));
        }
        ResultSheet s{"給水量調書", std::move(cols), {}, {}, 2};
        // The rows are written later, from a copy of the table (which points
        // into the results).
        s.rows = [table = *this](const ResultRowWriter& write) { table.rows(write); };
        return s;
    }

  private:
    std::vector<const CaseResults*> order_;
    // Sections are keyed by start and end node names together.
    CaseGrid<SupplyResult, std::pair<std::string, std::string>> grid_;  // by start and end
    bool shared_ = true;

    // Exact double equality: any difference at all counts as not shared.
    static bool same_shared(const SupplyResult& a, const SupplyResult& b) {
        return a.population == b.population && a.daily_max == b.daily_max &&
               a.peak_ratio == b.peak_ratio && a.supply == b.supply;
    }
    static void put_shared(ResultRow& row, const SupplyResult& x) {
        for (double v : {x.population, x.daily_max, x.peak_ratio, x.supply}) row.emplace_back(v);
    }

    // Each row starts with the first case's start and end node names, then the case columns in
    // heading order.
    void rows(const ResultRowWriter& write) const {
        ResultRow row;
        for (size_t i = 0; i < grid_.size(); ++i) {
            const SupplyResult& section = grid_.first(i);
            row.clear();
            row.emplace_back(section.from);
            row.emplace_back(section.to);
            if (shared_) put_shared(row, section);
            for (size_t ci = 0; ci < order_.size(); ++ci) {
                const SupplyResult* x = grid_.in(i, ci);
                // A case without the section still takes its 4 shared columns (when they are per
                // case), filled with empty cells, so later columns stay aligned.
                if (!shared_) {
                    if (x)
                        put_shared(row, *x);
                    else
                        row.resize(row.size() + 4);
                }
                // The last group's 4 cells, or 4 empty cells when the case lacks the section.
                if (x)
                    for (double v : {x->hydrant, x->misc, x->total, x->total_ls})
                        row.emplace_back(v);
                else
                    row.resize(row.size() + 4);
            }
            write(row);
        }
    }
};

// One row per days record of each case, in case order.
ResultSheet days_sheet(const Results& r) {
    ResultSheet s{"日数別給水量一覧表",
                  {case_column(), text("節点"), number("面積", "m2", 0, true), text("土壌"),
                   number("水深", "mm", 0), number("給水量", "L/s", 3), number("雑給水", "L/s", 3),
                   number("合計", "L/s", 3)},
                  {},
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        for (const CaseResults* c : r.in_case_order())
            for (const DaysResult& x : c->days)
                write({case_cell(c->case_no), x.node, x.area, x.soil, x.depth, x.supply, x.misc,
                       x.total});
    };
    return s;
}

// One row per diameter-study record of each case, in case order.
ResultSheet study_sheet(const Results& r) {
    ResultSheet s{"口径検討",
                  {case_column(), number("区間", "", 0), text("始点"), text("終点"),
                   number("口径", "mm", 0), number("水頭", "m", 2)},
                  {},
                  {}};
    s.rows = [&r](const ResultRowWriter& write) {
        for (const CaseResults* c : r.in_case_order())
            for (const StudyResult& x : c->study)
                write({case_cell(c->case_no), static_cast<double>(x.section), x.from, x.to,
                       x.diameter, x.head});
    };
    return s;
}

// The detail rows; the total stands above the table.
ResultSheet cost_sheet(const Results& r) {
    ResultSheet s{
        "概算工事費",
        {case_column(), text("管種"), number("呼び径", "mm", 0), number("管路長", "m", 0, true),
         number("単価", "円/m", 0, true), number("金額", "円", 0, true)},
        {},
        {}};
    // The total goes above the table only when there is a cost; the same check in the callback
    // then writes no rows.
    if (r.cost) s.notes.push_back({"工事費（概算金額）", r.cost->total, 0, true, "円"});
    s.rows = [&r](const ResultRowWriter& write) {
        if (!r.cost) return;
        // Every row carries the cost's own case number, not a case from the results order.
        for (const CostItem& x : r.cost->rows)
            write({case_cell(r.cost->case_no), x.type, x.diameter, x.length, x.price, x.amount});
    };
    return s;
}

}  // namespace

// All thirteen sheets in this fixed order, each added even when its rows will be empty; only
// node_sheet and pipe_sheet are marked out of the workbook.
std::vector<ResultSheet> results_sheets(const Results& results, const PressureCheck& check) {
    std::vector<ResultSheet> sheets;
    sheets.push_back(case_sheet(results, check));
    sheets.push_back(node_comparison_sheet(results, check));
    sheets.push_back(pipe_comparison_sheet(results, check));
    sheets.push_back(check_sheet(check));
    sheets.push_back(node_sheet(results));
    sheets.push_back(pipe_sheet(results));
    sheets.push_back(route_sheet(results));
    sheets.push_back(design_supply_sheet(results));
    sheets.push_back(unit_supply_sheet(results));
    sheets.push_back(SupplyTable(results).sheet());
    sheets.push_back(days_sheet(results));
    sheets.push_back(study_sheet(results));
    sheets.push_back(cost_sheet(results));
    return sheets;
}

ResultsBook results_book(const Results& results, const PressureCheck& check) {
    return {results.project_name, results_sheets(results, check)};
}

// Runs the callback at once, copying each row, so the data behind the sheet must still be alive.
std::vector<ResultRow> sheet_rows(const ResultSheet& sheet) {
    std::vector<ResultRow> rows;
    sheet.rows([&rows](const ResultRow& row) { rows.push_back(row); });
    return rows;
}

}  // namespace pna
