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

// Fills the loop list and starts a case (its tables zeroed); the node list is the distinct names in
// order of appearance.
inline void set_loops(Tables& d, const std::vector<LoopSpec>& loops) {
    d.loops.loop_count = static_cast<int32_t>(loops.size());
    int S = 0;
    for (const auto& l : loops) S = std::max(S, static_cast<int>(split_names(l.nodes).size()) - 1);
    d.loops.max_loop_secs = static_cast<float>(S);
    const int L = d.loops.loop_count;
    d.loops.loop_sec_count.dim(L);
    d.loops.loop_id.dim(L);
    d.loops.open_route.dim(L);
    for (Table2<std::string>* t : {&d.loops.loop_from, &d.loops.loop_to, &d.loops.loop_type_name})
        t->dim(L, S);
    for (Table2<float>* t :
         {&d.loops.loop_dir, &d.loops.loop_sec_no, &d.loops.loop_diam, &d.loops.loop_length})
        t->dim(L, S);
    std::vector<std::string> nodes;
    int sec = 0;
    for (int i = 1; i <= L; ++i) {
        auto names = split_names(loops[static_cast<size_t>(i - 1)].nodes);
        d.loops.loop_sec_count(i) = static_cast<float>(names.size() - 1);
        d.loops.loop_id(i) = static_cast<float>(i);
        d.loops.open_route(i) = static_cast<float>(loops[static_cast<size_t>(i - 1)].open_route);
        for (size_t j = 1; j < names.size(); ++j) {
            d.loops.loop_from(i, static_cast<long long>(j)) = names[j - 1];
            d.loops.loop_to(i, static_cast<long long>(j)) = names[j];
            d.loops.loop_sec_no(i, static_cast<long long>(j)) = static_cast<float>(++sec);
        }
        for (const auto& n : names)
            if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
    }
    d.network.section_count = static_cast<float>(sec);
    d.network.node_count = static_cast<float>(nodes.size());
    d.loops.node_name.dim(500);
    d.network.node_gh.dim(static_cast<long long>(nodes.size()));
    for (size_t k = 0; k < nodes.size(); ++k)
        d.loops.node_name(static_cast<long long>(k + 1)) = nodes[k];
    d.control.case_name.dim(2);
    d.begin_case();
}

// Adjustment nodes (name, setting in m), and the flags the case loop sets on
// the sections whose downstream node in data direction is one of them.
inline void set_adjust(Tables& d, const std::vector<std::pair<std::string, float>>& nodes) {
    d.control.adjust_count = static_cast<int32_t>(nodes.size());
    d.devices.adjust_node.dim(d.control.adjust_count);
    d.devices.adjust_head.dim(d.control.adjust_count);
    for (int k = 1; k <= d.control.adjust_count; ++k) {
        d.devices.adjust_node(k) = nodes[static_cast<size_t>(k - 1)].first;
        d.devices.adjust_head(k) = nodes[static_cast<size_t>(k - 1)].second;
        for (int i = 1; i <= d.loops.loop_count; ++i)
            for (int j = 1; j <= d.loops.secs(i); ++j)
                if ((d.loops.loop_to(i, j) == d.devices.adjust_node(k) &&
                     d.loops.loop_dir(i, j) == 0) ||
                    (d.loops.loop_from(i, j) == d.devices.adjust_node(k) &&
                     d.loops.loop_dir(i, j) == 1))
                    d.case_state.loop_valve_flag(i, j) = 1;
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
        run.out.set_output_dest(0);
        auto lines = report;
        run.out.set_printer_factory([lines] { return std::make_unique<RecordingSink>(lines); });
        run.out.report_open();
    }
};

}  // namespace pna::test
