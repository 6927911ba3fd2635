// What the results view shows of one finished run: its results as the report
// prints them, the pressure check, where the nodes stand, the devices on the
// pipes and the files the run wrote; and what changed against the run before.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "drawing/layout.h"
#include "model/results.h"
#include "model/tables.h"
#include "results/pressure_check.h"

namespace pna::gui {

// A booster pump or a reducing valve in place of a pipe line.
enum class DeviceKind { Pump, Valve };
struct PipeDevice {
    std::string from, to;
    DeviceKind kind = DeviceKind::Pump;
    std::string label;  // as the route listing prints it
};

// A pipe as the results view keys it: its two ends (a section number may
// change when the network is edited; the ends name the same pipe).
std::string pipe_key(const std::string& from, const std::string& to);

struct RunSnapshot {
    Results results;
    PressureCheck check;
    drawing::LayoutNetwork net;
    drawing::Positions positions;
    // Where the positions come from: the side file, or the automatic layout
    // when there is none (or it lacks nodes, named in layout_note).
    bool from_side_file = false;
    std::string layout_note;
    std::vector<PipeDevice> devices;
    std::filesystem::path data_file, report_file, printed_pdf, workbook, drawing;
};

// The snapshot of a run that ended normally. `results` are the values the
// run kept; the hydrant cases are marked from the control and network data.
RunSnapshot take_snapshot(Results results, const ControlData& control, const NetworkData& network,
                          const PressureLimits& limits, const std::filesystem::path& data_file);

// Reads the node positions for `net`: the side file beside the data file when
// it names every node, else the automatic layout (nothing is written).
void place_nodes(RunSnapshot& s);

// The change of one value between two runs, as the report prints both.
struct ValueChange {
    std::optional<double> before;  // none: not in the run before
    double after = 0;
    bool changed() const { return !before || *before != after; }
    double delta() const { return before ? after - *before : 0; }
};
struct NodeChange {
    ValueChange effective;  // m
};
struct PipeChange {
    ValueChange flow;      // L/s
    ValueChange velocity;  // m/s
    ValueChange diameter;  // mm
};
// What changed in one case, by node name and by pipe key; only what changed.
struct CaseChanges {
    std::map<std::string, NodeChange> nodes;
    std::map<std::string, PipeChange> pipes;
    bool empty() const { return nodes.empty() && pipes.empty(); }
};
// Per case number. A case the run before did not have counts every value as new.
std::map<int, CaseChanges> compare_runs(const Results& before, const Results& after);

}  // namespace pna::gui
