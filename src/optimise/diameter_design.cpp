/*
 * Designs pipe diameters for a data file. It reads the file, builds the design network and snaps
 * the program's own sizing to size indices, which become the seed of a DesignSearch run under the
 * resolved limits. The best design is then turned into one row per pipe. The seed's own evaluation
 * is kept beside the search result, so the report, the result sheet and the progress line can set
 * the design's cost against that sizing. design_diameters produces the DesignOutcome;
 * design_report and design_sheet only format it.
 */
#include "optimise/diameter_design.h"

#include <cmath>
#include <stdexcept>

#include "io/format.h"
#include "io/text.h"
#include "prep/check/quiet_read.h"
#include "prep/inp/sized_diameters.h"

namespace pna::optimise {

namespace {

// The size index of each pipe nearest above the program's sizing (the
// largest where the sizing goes beyond the table); an existing pipe has one.
std::vector<int> snapped(const DesignNetwork& net, const prep::PipeDiameters& sized) {
    std::vector<int> out;
    for (const DesignPipe& p : net.pipes) {
        const auto it = sized.find({p.record, p.slot});
        // A pipe the sizing leaves out is snapped from its input diameter instead.
        const float d = it == sized.end() ? p.input_diameter : it->second;
        // k starts at the last index, so a diameter above every choice takes the largest size;
        // with choices 100, 150 and 200 mm, d = 160 gives index 2 (200 mm), and so does d = 250.
        int k = static_cast<int>(p.choices.size()) - 1;
        for (int i = 0; i < static_cast<int>(p.choices.size()); ++i)
            if (p.choices[i].diameter >= d) {
                k = i;
                break;
            }
        // An existing pipe is held at index 0 whatever the sizing gave.
        out.push_back(p.existing ? 0 : k);
    }
    return out;
}

// A number in its plain decimal form, right-aligned in `width` columns.
std::string right(size_t width, double v) {
    const std::string t = plain_text(v);
    // A number as wide as the column or wider still gets one leading space, so neighbouring
    // columns stay apart.
    return t.size() >= width ? " " + t : std::string(width - t.size(), ' ') + t;
}

std::string yen(double v) {
    return fmt_right("###,###,###,##0", v);
}

std::string metres(double v) {
    return format_mask("0.000", v, false);
}

std::string end_text(SearchEnd end) {
    switch (end) {
        case SearchEnd::Converged:
            return "収束 (一本を一段細くすると基準を満たせない)";
        case SearchEnd::TimeLimit:
            return "時間切れ (それまでの最良の設計)";
        case SearchEnd::Stopped:
            return "中断 (それまでの最良の設計)";
    }
    // Reached only for a value outside the three enumerators, which gives empty text.
    return {};
}

}  // namespace

DesignOutcome design_diameters(const DesignRequest& request, const SearchProgressFn& progress,
                               const std::atomic<bool>* stop) {
    const prep::QuietRead read = prep::read_quietly_file(request.data_path);
    if (!read.complete)
        throw std::runtime_error("データファイル " + request.data_path.string() +
                                 " を読めません: " + read.error);
    const DesignNetwork net =
        design_network(prep::project_of(read), request.existing, request.bounds);
    // The program's own sizing of the data file as it stands: the seed, and
    // the design the result is measured against.
    const prep::PipeDiameters sized = prep::calculated_diameters(request.data_path);
    const std::vector<int> seed = snapped(net, sized);

    DesignOutcome out;
    out.limits = resolve_limits(net.project.kind(), request.limits);
    CandidateEvaluator evaluator(net, out.limits);
    DesignSearch search(evaluator, request.search, progress, stop);
    // run throws CriteriaUnreachable when even the largest sizes fail, and that exception leaves
    // this function unchanged.
    out.search = search.run(seed);
    // The seed is evaluated after the search so that out.sized holds its whole Evaluation, passing
    // or failing, for the comparison.
    out.sized = evaluator.evaluate(seed);
    // The choice stays empty when the search was stopped or ran out of time before any design
    // passed.
    if (out.search.choice.empty())
        throw std::runtime_error("基準を満たす設計が見つからないうちに探索が終わりました");
    out.design = out.search.evaluation;
    for (size_t i = 0; i < net.pipes.size(); ++i) {
        const DesignPipe& p = net.pipes[i];
        PipeDesign d;
        d.label = p.label();
        d.from = p.from;
        d.to = p.to;
        d.record = p.record;
        d.slot = p.slot;
        d.length = p.length;
        d.input = p.input_diameter;
        d.sized = p.choices[seed[i]].diameter;
        d.chosen = p.choices[out.search.choice[i]].diameter;
        d.existing = p.existing;
        // Each cost is the priced length times the unit price of the size index, the same product
        // the search's savings come from.
        d.sized_cost = p.priced_length() * p.choices[seed[i]].unit_price;
        d.chosen_cost = p.priced_length() * p.choices[out.search.choice[i]].unit_price;
        out.pipes.push_back(d);
    }
    return out;
}

std::vector<std::string> design_report(const DesignOutcome& o) {
    std::vector<std::string> lines;
    const SearchResult& s = o.search;
    lines.push_back("   口径の最適化  計算 " + std::to_string(s.calculations) + " 回 (照会 " +
                    std::to_string(s.lookups) + " 回)  世代 " + std::to_string(s.generations) +
                    "  " + format_mask("0.0", s.seconds, false) + " 秒  " + end_text(s.end));
    // saved is the sizing's cost minus the design's, so it shows as negative when the design costs
    // more.
    const double saved = o.sized.cost - o.design.cost;
    std::string cost =
        "   工事費  設計 " + yen(o.design.cost) + " 円  口径決定 " + yen(o.sized.cost) + " 円";
    // The pass or fail note for the sizing appears only when its calculation finished; otherwise
    // its cost stands alone.
    if (o.sized.calculated) cost += o.sized.feasible ? " (基準を満たす)" : " (基準を満たさない)";
    cost += "  節減 " + yen(saved) + " 円";
    // The percentage is left out at a zero sizing cost, which would divide by zero.
    if (o.sized.cost > 0)
        cost += " (" + format_mask("0.0", 100.0 * saved / o.sized.cost, false) + " %)";
    lines.push_back(cost);
    const BindingNode& b = o.design.binding;
    lines.push_back(
        "   最も余裕の少ない節点  ケース " + std::to_string(b.case_no) + " " + b.case_name + "  " +
        b.node + "  " +
        (b.by_static ? "静水頭 " + metres(b.static_head) : "有効水頭 " + metres(b.effective)) +
        " m (基準 " + metres(b.limit) + " m)  余裕 " + metres(b.margin) + " m");
    lines.push_back("");
    lines.push_back("   " + pad_right(12, "管路") + "   延長(m)  入力(mm)  口径決定(mm)  設計(mm)" +
                    "     工事費(円)");
    for (const PipeDesign& p : o.pipes) {
        // The widths follow the header: 12 for the label, then 10, 10, 14 and 10 for the numbers,
        // with the cost right-aligned by its own mask.
        std::string line = "   " + pad_right(12, p.label) + right(10, p.length) +
                           right(10, p.input) + right(14, p.sized) + right(10, p.chosen) +
                           yen(p.chosen_cost);
        if (p.existing) line += "  既設";
        lines.push_back(line);
    }
    return lines;
}

ResultSheet design_sheet(const DesignOutcome& o) {
    ResultSheet sheet;
    sheet.name = "口径の最適化";
    sheet.columns = {{"管路", "", ResultColumn::kText},
                     {"延長", "m", 0},
                     {"入力の口径", "mm", ResultColumn::kGeneral},
                     {"口径決定の口径", "mm", ResultColumn::kGeneral},
                     {"設計の口径", "mm", ResultColumn::kGeneral},
                     {"既設", "", ResultColumn::kText},
                     {"口径決定の工事費", "円", 0, true},
                     {"設計の工事費", "円", 0, true}};
    sheet.frozen_columns = 1;
    // The pipes are copied into the row writer, so the sheet can write its rows after the outcome
    // is gone.
    sheet.rows = [pipes = o.pipes](const ResultRowWriter& write) {
        for (const PipeDesign& p : pipes)
            write({p.label, p.length, static_cast<double>(p.input), static_cast<double>(p.sized),
                   static_cast<double>(p.chosen), std::string(p.existing ? "既設" : ""),
                   p.sized_cost, p.chosen_cost});
    };
    const BindingNode& b = o.design.binding;
    sheet.notes = {
        {"設計の工事費", o.design.cost, 0, true, "円"},
        {"口径決定の工事費", o.sized.cost, 0, true, "円"},
        {"節減", o.sized.cost - o.design.cost, 0, true, "円"},
        {"最も余裕の少ない節点: ケース " + std::to_string(b.case_no) + " " + b.case_name +
             " 節点 " + b.node + (b.by_static ? " 静水頭" : " 有効水頭") + " の余裕",
         b.margin, 3, false, "m"},
        {"探索: 計算 " + std::to_string(o.search.calculations) + " 回、" + end_text(o.search.end),
         std::nullopt, 0, true, ""},
    };
    return sheet;
}

std::string progress_line(const SearchProgress& p) {
    std::string line = "   口径の最適化";
    if (!p.stage.empty()) line += " " + p.stage;
    line += "  計算 " + std::to_string(p.calculations) + " 回  最良の工事費 ";
    line += p.best_cost ? yen(*p.best_cost) + " 円" : std::string("(まだ基準を満たす設計なし)");
    // ceil rounds up, so 0.2 s left shows as 1 秒, and 0 appears only when no time remains.
    line += "  残り " + std::to_string(static_cast<long>(std::ceil(p.seconds_left))) + " 秒";
    return line;
}

}  // namespace pna::optimise
