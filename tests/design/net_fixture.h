// Test support: a small network written straight into the program-wide tables
// (loop list, section arrays, adjustment nodes), and a report sink that records
// the report lines with its page ejects.
#pragma once

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/console.h"
#include "model/run.h"
#include "support/scripted_console.h"

namespace pna::test {

// One entry of the loop list: node names separated by blanks; a closed loop
// names its first node again at the end.
struct LoopSpec {
    std::string nodes;
    int open_route;
};

inline std::vector<std::string> split_names(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Fills the loop list and dimensions every loop x position array of a case
// (zeroed); the node list is the distinct names in order of appearance.
inline void set_loops(Tables& d, const std::vector<LoopSpec>& loops) {
    d.loop_count = static_cast<int32_t>(loops.size());
    int S = 0;
    for (const auto& l : loops) S = std::max(S, static_cast<int>(split_names(l.nodes).size()) - 1);
    d.max_loop_secs = static_cast<float>(S);
    const int L = d.loop_count;
    d.loop_sec_count.dim(L);
    d.loop_id.dim(L);
    d.open_route.dim(L);
    for (Table2<std::string>* t : {&d.loop_from, &d.loop_to, &d.loop_type_name, &d.adjust_label})
        t->dim(L, S);
    for (Table2<float>* t : {&d.loop_dir, &d.loop_sec_no, &d.loop_valve_flag, &d.loop_c,
                             &d.loop_diam, &d.loop_length, &d.sec_velocity, &d.sec_gradient})
        t->dim(L, S);
    d.loop_head_loss.dim(L, S);
    d.loop_flow.dim(L, S);
    std::vector<std::string> nodes;
    int sec = 0;
    for (int i = 1; i <= L; ++i) {
        auto names = split_names(loops[static_cast<size_t>(i - 1)].nodes);
        d.loop_sec_count(i) = static_cast<float>(names.size() - 1);
        d.loop_id(i) = static_cast<float>(i);
        d.open_route(i) = static_cast<float>(loops[static_cast<size_t>(i - 1)].open_route);
        for (size_t j = 1; j < names.size(); ++j) {
            d.loop_from(i, static_cast<long long>(j)) = names[j - 1];
            d.loop_to(i, static_cast<long long>(j)) = names[j];
            d.loop_sec_no(i, static_cast<long long>(j)) = static_cast<float>(++sec);
        }
        for (const auto& n : names)
            if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
    }
    d.section_count = static_cast<float>(sec);
    d.node_count = static_cast<float>(nodes.size());
    d.node_name.dim(500);
    d.node_gh.dim(static_cast<long long>(nodes.size()));
    for (size_t k = 0; k < nodes.size(); ++k) d.node_name(static_cast<long long>(k + 1)) = nodes[k];
    d.case_name.dim(2);
}

// Adjustment nodes (name, setting in m), and the flags the case loop sets on
// the sections whose downstream node in data direction is one of them.
inline void set_adjust(Tables& d, const std::vector<std::pair<std::string, float>>& nodes) {
    d.adjust_count = static_cast<int32_t>(nodes.size());
    d.adjust_node.dim(d.adjust_count);
    d.adjust_head.dim(d.adjust_count);
    for (int k = 1; k <= d.adjust_count; ++k) {
        d.adjust_node(k) = nodes[static_cast<size_t>(k - 1)].first;
        d.adjust_head(k) = nodes[static_cast<size_t>(k - 1)].second;
        for (int i = 1; i <= d.loop_count; ++i)
            for (int j = 1; j <= ix(d.loop_sec_count(i)); ++j)
                if ((d.loop_to(i, j) == d.adjust_node(k) && d.loop_dir(i, j) == 0) ||
                    (d.loop_from(i, j) == d.adjust_node(k) && d.loop_dir(i, j) == 1))
                    d.loop_valve_flag(i, j) = 1;
    }
}

// A printer stand-in: every report line, and "\f" for each page eject.
class RecordingSink : public ReportSink {
  public:
    explicit RecordingSink(std::shared_ptr<std::vector<std::string>> lines)
        : lines_(std::move(lines)) {}
    void line(const std::string& utf8) override { lines_->push_back(utf8); }
    void new_page() override { lines_->push_back("\f"); }
    void close() override {}
    std::string where() const override { return "recorder"; }

  private:
    std::shared_ptr<std::vector<std::string>> lines_;
};

// A run on a scripted console whose report goes to a RecordingSink.
struct RecordedRun {
    ScriptedConsole console;
    Run run{console};
    std::shared_ptr<std::vector<std::string>> report = std::make_shared<std::vector<std::string>>();
    RecordedRun() {
        run.out.output_dest = 0;
        auto lines = report;
        run.out.printer_factory = [lines] { return std::make_unique<RecordingSink>(lines); };
        run.out.report_open();
    }
};

}  // namespace pna::test
