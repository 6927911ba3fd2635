// What the drawing of a run's results is made from: the results, the node
// positions and the verdicts of the pressure check. Filled by the results
// outputs and handed to the drawing module.
#pragma once

#include <string>
#include <vector>

#include "drawing/layout.h"
#include "drawing/value_classes.h"
#include "model/results.h"

namespace pna::drawing {

// A node or a pipe that the pressure check faults in a case.
struct NodeFault {
    int case_no = 0;
    std::string node;
    bool low = false;   // effective head below the minimum
    bool high = false;  // static head above the maximum
};

struct PipeFault {
    int case_no = 0;
    int section = 0;
    bool slow = false;     // velocity below the range (else above it)
    bool caution = false;  // outside the design guide's range: a caution, not a failure
};

// The minimum dynamic pressure a case is judged by: a normal case's (at
// least) or a fire case's (strictly above).
struct CaseMinimum {
    int case_no = 0;
    bool fire = false;
    double pressure = 0;  // MPa
    double head = 0;      // m
};

struct DrawingInput {
    const Results* results = nullptr;
    const Positions* positions = nullptr;       // every node of the results
    std::string data_file;                      // of the title block: the data file's name
    std::string date;                           // of the title block: the run, 2026-12-13 11:57:23
    double min_pressure = 0;                    // MPa, the minimum dynamic pressure
    double min_head = 0;                        // m, the same as head
    double max_pressure = 0;                    // MPa, the maximum static pressure
    double max_head = 0;                        // m, the same as head
    double min_velocity = 0, max_velocity = 0;  // m/s
    bool velocity_criterion = false;            // outside the range fails (else a caution)
    std::vector<CaseMinimum> case_minimums;     // per case; a case not listed: min_pressure
    std::vector<std::string> sources;           // where the limits come from
    // Paths named by the user for a grade profile each, per case: node names
    // in order, each joined to the next by the shortest way along the pipes.
    std::vector<std::vector<std::string>> profile_paths;
    std::vector<NodeFault> node_faults;
    std::vector<PipeFault> pipe_faults;
    // Nodes and pipes in the colours of the check, or of the classes of a
    // value (per case); the labels keep the colours of the check either way.
    Colouring colouring;
};

enum class DrawingFormat { Pdf, Svg, Dxf };

// Where things stand on a network sheet, in millimetres from the sheet's top
// left corner: what the placement of the labels can be checked against.
struct SheetBox {
    double left = 0, top = 0, width = 0, height = 0;
};
// The colour of a line or mark in CAD when it has one of its own: an
// AutoCAD colour index; 256 takes the layer's.
inline constexpr int kLayerColour = 256;
struct SheetLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int cad_colour = kLayerColour;
};
struct SheetLabel {
    SheetBox box;
    double anchor_x = 0, anchor_y = 0;  // the point of its node or pipe it names
    bool leader = false;                // drawn with a leader line to that point
    bool crowded = false;               // found no place clear of everything
    std::vector<std::string> lines;     // its text, line by line
    double text_mm = 0;                 // the text's size; a line is 1.25 times as high
};
// A mark of a node or a device: where it stands and which way its pipe runs.
struct SheetMark {
    enum class Kind { Node, Source, Valve, Pump } kind = Kind::Node;
    double x = 0, y = 0;
    double size = 0;  // mm: a node's radius, half the source's side, a device's half length
    double dir_x = 1, dir_y = 0;  // along the pipe, for a device
    int cad_colour = kLayerColour;
};
// An entry of the legend of a map by value: a heading, or a dot (nodes) or a
// stroke (pipes) in a class's colour with its text.
struct SheetKey {
    enum class Kind { Heading, Dot, Stroke } kind = Kind::Heading;
    double x = 0, y = 0;            // the dot's centre, the stroke's left end
    double size = 0;                // mm: the dot's radius, the stroke's length
    double text_x = 0, text_y = 0;  // the text's top left corner
    int cad_colour = kLayerColour;
    std::string text;
    double text_mm = 0;
};
struct IndexEntry {
    int number = 0;
    std::vector<std::string> lines;
};
struct NetworkSheet {
    int page = 0;  // 1 first
    std::vector<SheetLabel> labels;
    std::vector<SheetBox> symbols;  // nodes, the source, devices
    std::vector<SheetLine> pipes;
    std::vector<SheetLine> leaders;
    std::vector<SheetMark> marks;
    std::vector<SheetKey> keys;  // the legend of the classes, when coloured by value
    // The labels too many for the sheet, in the index of labels after it:
    // their node or pipe is labelled with the mark and number only.
    std::vector<IndexEntry> index;
    // Where the sheet stands in the network's metres: the point (x_m, y_m)
    // is painted at (x_mm, y_mm), and a metre is mm_per_m on the sheet (y up in
    // metres, down on the sheet).
    double x_mm = 0, y_mm = 0, x_m = 0, y_m = 0, mm_per_m = 1;
    double scale = 1;  // the sheet's scale, 1 : scale
    std::string case_name;
};

struct DrawingSummary {
    int pages = 0;
    int network_pages = 0;
    int profile_pages = 0;
    int index_pages = 0;  // the indexes of labels of dense network sheets
    // Labels that could not be placed clear of the other labels, the nodes and
    // the pipes (then placed where they overlap least).
    int crowded_labels = 0;
    std::vector<NetworkSheet> network_sheets;
};

}  // namespace pna::drawing
