/*
 * Builds the snapshot of a finished run that the results view shows, and compares two runs case by
 * case. take_snapshot marks hydrant cases, runs the pressure check against the limits, lays out
 * the network, collects the pumps and valves met on the routes, and places the nodes. Nodes take
 * their places from the side file beside the data file when it names every node, or from an
 * automatic layout otherwise. compare_runs pairs cases by number, nodes by name and pipes by
 * pipe_key, and keeps only what changed.
 */
#include "app/gui/workspace/run_snapshot.h"

#include <fstream>
#include <set>
#include <sstream>

#include "results/results_outputs.h"

namespace pna::gui {

std::string pipe_key(const std::string& from, const std::string& to) {
    // The separator keeps "A"+"BC" and "AB"+"C" apart, as long as no node name contains it.
    return from + "\x1f" + to;
}

namespace {

std::vector<PipeDevice> devices_of(const Results& results) {
    std::vector<PipeDevice> out;
    std::set<std::string> seen;
    for (const CaseResults& c : results.cases)
        for (const RouteResult& r : c.routes)
            for (const RoutePosition& p : r.positions) {
                // Each pipe is listed once: the first device position met across all cases and
                // routes gives its kind and label.
                if (!p.device || !seen.insert(pipe_key(p.from, p.to)).second) continue;
                // A pump raises the grade, a valve lowers it.
                out.push_back({p.from, p.to,
                               p.device_change < 0 ? DeviceKind::Valve : DeviceKind::Pump,
                               p.device_label});
            }
    return out;
}

}  // namespace

void place_nodes(RunSnapshot& s) {
    namespace fs = std::filesystem;
    // Both fields are reset first, so placing a snapshot again leaves nothing from an earlier
    // call.
    s.from_side_file = false;
    s.layout_note.clear();
    const fs::path side = drawing::side_file_path(s.data_file);
    // The error_code form makes a missing or unreadable path count as no side file instead of
    // throwing.
    std::error_code ec;
    if (fs::is_regular_file(side, ec)) {
        try {
            std::ifstream in(side, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            drawing::Positions read = drawing::parse_side_file(text.str(), side.string());
            std::string missing;
            for (const std::string& n : s.net.nodes)
                if (!read.count(n)) missing += (missing.empty() ? "" : ", ") + n;
            if (missing.empty()) {
                s.positions = std::move(read);
                s.from_side_file = true;
                return;
            }
            s.layout_note = "節点の位置のファイルにない節点: " + missing;
        } catch (const std::exception& e) {
            s.layout_note = e.what();
        }
    }
    // Reached on a missing file, an incomplete file or a parse error; layout_note tells which of
    // the last two it was.
    s.positions = drawing::automatic_layout(s.net);
}

RunSnapshot take_snapshot(Results results, const ControlData& control, const NetworkData& network,
                          const PressureLimits& limits, const std::filesystem::path& data_file) {
    RunSnapshot s;
    s.results = std::move(results);
    mark_hydrant_cases(control, network, s.results);
    s.check = check_pressures(s.results, limits);
    s.net = layout_network(s.results);
    s.devices = devices_of(s.results);
    // Must be set before place_nodes, which finds the side file from it.
    s.data_file = data_file;
    place_nodes(s);
    return s;
}

std::map<int, CaseChanges> compare_runs(const Results& before, const Results& after) {
    std::map<int, CaseChanges> out;
    for (const CaseResults& c : after.cases) {
        const CaseResults* old = before.find_case(c.case_no);
        CaseChanges& changes = out[c.case_no];
        std::map<std::string, const NodeResult*> old_nodes;
        std::map<std::string, const PipeResult*> old_pipes;
        if (old) {
            // emplace keeps the first of two entries with the same name or pipe key.
            for (const NodeResult& n : old->nodes) old_nodes.emplace(n.name, &n);
            for (const PipeResult& p : old->pipes) old_pipes.emplace(pipe_key(p.from, p.to), &p);
        }
        for (const NodeResult& n : c.nodes) {
            const auto it = old_nodes.find(n.name);
            NodeChange ch;
            ch.effective.after = n.effective;
            // A node with no match in the run before keeps the default before value, and changed()
            // decides whether that counts.
            if (it != old_nodes.end()) ch.effective.before = it->second->effective;
            if (ch.effective.changed()) changes.nodes.emplace(n.name, ch);
        }
        for (const PipeResult& p : c.pipes) {
            const std::string key = pipe_key(p.from, p.to);
            const auto it = old_pipes.find(key);
            PipeChange ch;
            ch.flow.after = p.flow;
            ch.velocity.after = p.velocity;
            ch.diameter.after = p.diameter;
            if (it != old_pipes.end()) {
                ch.flow.before = it->second->flow;
                ch.velocity.before = it->second->velocity;
                ch.diameter.before = it->second->diameter;
            }
            if (ch.flow.changed() || ch.velocity.changed() || ch.diameter.changed())
                changes.pipes.emplace(key, ch);
        }
        if (changes.empty()) out.erase(c.case_no);
    }
    return out;
}

}  // namespace pna::gui
