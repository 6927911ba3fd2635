#include "optimise/candidate_evaluator.h"

#include <memory>

#include "engine/driver.h"
#include "io/discarded_report.h"
#include "model/run.h"
#include "results/results_outputs.h"

namespace pna::optimise {

namespace {

// The data file as a calculation made only for its values reads it: the
// diameters as given (no sizing pass: every pipe gets a size of the table),
// no echo, no report tables, no statements, no progress detail, the report
// to the printer, which a silent run discards.
Project silent_project(Project p) {
    p.diameter_mode = 1;
    p.check_flag = 0;
    p.print_selection = 5;
    p.statement_flag = 0;
    p.progress_detail = 0;
    p.output_dest = 0;
    return p;
}

}  // namespace

Evaluation judge(const PressureCheck& check) {
    Evaluation e;
    e.calculated = true;
    e.feasible = check.verdict != Verdict::Fail;
    const NodeCheck* least = nullptr;
    const NodeCheck* lowest = nullptr;
    for (const NodeCheck& n : check.nodes) {
        if (n.source) continue;
        if (n.low()) e.shortfall += -n.min_margin;
        if (n.high()) e.shortfall += -n.max_margin;
        if (!least || n.margin() < least->margin()) least = &n;
        if (!lowest || n.min_margin < lowest->min_margin) lowest = &n;
    }
    for (const PipeCheck& p : check.pipes)
        if (p.verdict == Verdict::Fail) e.shortfall += -p.margin * kHeadPerVelocity;
    // A fire case's minimum is a head to stay above: a margin of exactly 0
    // fails there, and still counts as missing.
    if (!e.feasible && e.shortfall <= 0) e.shortfall = 0.001;
    auto binding = [&check](const NodeCheck& n, bool by_static) {
        BindingNode b;
        b.case_no = n.case_no;
        for (const CaseCheck& c : check.cases)
            if (c.case_no == n.case_no) b.case_name = c.case_name;
        b.node = n.node;
        b.by_static = by_static;
        b.margin = by_static ? n.max_margin : n.min_margin;
        b.effective = n.effective;
        b.static_head = n.static_head;
        b.limit = by_static ? check.max_head : n.min_head;
        return b;
    };
    if (least) e.binding = binding(*least, least->max_margin < least->min_margin);
    if (lowest) e.dynamic = binding(*lowest, false);
    return e;
}

CandidateEvaluator::CandidateEvaluator(const DesignNetwork& network, PressureLimits limits)
    : network_(network), limits_(limits), silent_(silent_project(network.project)) {}

Evaluation CandidateEvaluator::evaluate(const std::vector<int>& choice) {
    ++lookups_;
    {
        const std::lock_guard<std::mutex> hold(cache_lock_);
        if (auto it = cache_.find(choice); it != cache_.end()) return it->second;
    }
    Evaluation e = calculate(choice);
    ++calculations_;
    // An interrupted calculation says nothing about the candidate.
    if (!e.interrupted) {
        const std::lock_guard<std::mutex> hold(cache_lock_);
        cache_.emplace(choice, e);
    }
    return e;
}

Evaluation CandidateEvaluator::calculate(const std::vector<int>& choice) const {
    Project p = silent_;
    for (size_t i = 0; i < network_.pipes.size(); ++i) {
        const DesignPipe& pipe = network_.pipes[i];
        p.records[pipe.record - 1].diam[pipe.slot - 1] = pipe.choices[choice[i]].diameter;
    }
    const std::string text = write_project_file(p);
    QuietConsole console;
    Run run(console);
    run.data_text = [&text] { return text; };
    run.keep_results = true;
    run.out.set_printer_factory([] { return std::make_unique<DiscardedReport>(); });
    Evaluation e;
    run.after_cases = [&](Run& r) {
        mark_hydrant_cases(r.tables.control, r.tables.network, r.results);
        e = judge(check_pressures(r.results, limits_));
    };
    try {
        run_calculation(run);
    } catch (const RunEnd& end) {
        e = Evaluation{};
        e.failure = end.diagnostic;
        e.interrupted = end.reason == RunEnd::Reason::Interrupted;
    }
    run.in.close();
    e.cost = network_.cost(choice);
    return e;
}

}  // namespace pna::optimise
