// Support of the flow-solution tests: a run on a scripted console loaded with
// a project, and the small networks several tests share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/run.h"
#include "solver/loop_incidence.h"
#include "support/grid_network.h"
#include "support/scripted_console.h"

namespace pna::test {

// A run whose tables hold the project as the readers leave it, with the loop
// incidence established.
struct SolverRun {
    explicit SolverRun(const Project& p, bool incidence = true) {
        load_project(run, p);
        if (incidence) build_loop_incidence(run);
        // The stages of a case may write to the report (the diameter study of
        // the sizing pass, the cost): give them a report file.
        run.out.set_output_dest(1);
        run.out.set_workdir(dir.path());
        run.out.report_open();
    }
    TempDir dir;
    ScriptedConsole console;
    Run run{console};
    Tables& d = run.tables;
    // Progress lines written so far.
    const std::vector<std::string>& lines() const { return console.lines; }
};

inline NetRecord rec(std::string node, std::vector<std::string> succ, std::vector<float> diam,
                     float ins, float outs, std::vector<float> length = {},
                     std::vector<float> type = {}) {
    NetRecord r;
    r.node = std::move(node);
    for (size_t j = 0; j < succ.size(); ++j) {
        r.succ[j] = succ[j];
        r.diam[j] = j < diam.size() ? diam[j] : 0;
        r.length[j] = j < length.size() ? length[j] : 100;
        r.type[j] = j < type.size() ? type[j] : 0;
    }
    r.in_count = ins;
    r.out_count = outs;
    return r;
}

inline NodeData flow_node(std::string name, std::vector<float> case_flow) {
    NodeData n;
    n.name = std::move(name);
    n.case_flow = std::move(case_flow);
    return n;
}

// Two loops sharing the pipe C-D, source A, given flows (L/s):
//
//   A --200-- B          loop 1: A C D B A  (A-C, C-D along the records, D-B, B-A against)
//   |200      |150       loop 2: C E F D C  (C-E, E-F along, F-D, D-C against)
//   C --150-- D
//   |150      |150       flows: B, C, D, E 10 L/s, F 20 L/s; all pipes 100 m
//   E --150-- F
inline Project two_loop_project() {
    Project p;
    p.closure_tol = 0.001f;
    p.prices = {{150, 10000}};
    p.records = {
        rec("A", {"B", "C"}, {200, 200}, 0, 2), rec("B", {"D"}, {150}, 1, 1),
        rec("C", {"D", "E"}, {150, 150}, 1, 2), rec("D", {"F"}, {150}, 2, 1),
        rec("E", {"F"}, {150}, 1, 1),           rec("F", {}, {}, 2, 0),
    };
    p.loops = {{"A", "C", "D", "B", "A"}, {"C", "E", "F", "D", "C"}};
    p.nodes = {flow_node("A", {0}),  flow_node("B", {10}), flow_node("C", {10}),
               flow_node("D", {10}), flow_node("E", {10}), flow_node("F", {20})};
    return p;
}

}  // namespace pna::test
