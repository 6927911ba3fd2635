// Where the nodes of a network stand on its drawing, in metres: read from the
// side file beside the data file (`<datafile>.xy`, CSV node,x,y), or laid out
// from the pipes and their lengths and written there for the user to adjust.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pna::drawing {

struct Point {
    double x = 0;
    double y = 0;
};

struct LayoutPipe {
    std::string from, to;
    double length = 0;  // m
};

// The network as the layout sees it: node names in their table order and the
// pipes between them (a pipe naming an unknown node is ignored).
struct LayoutNetwork {
    std::vector<std::string> nodes;
    std::vector<LayoutPipe> pipes;
};

using Positions = std::map<std::string, Point>;

// An automatic layout: stress majorization with the distances along the
// pipes as target distances, from a classical scaling of them, each connected
// part on its own and the parts side by side; where that leaves pipes crossing,
// a tree is also tried from a radial drawing and a planar part from a planar
// straight-line drawing, and the one with fewer crossings kept. Turned so that
// most pipes run along the axes, scaled so that the pipes are drawn as long in
// all as they are, and rounded to the millimetre (as the side file holds it).
// The same network always gives the same layout.
Positions automatic_layout(const LayoutNetwork& net);

// How well a drawing keeps the pipes' lengths, at the one scale that draws the
// pipes as long in all as they are.
struct LayoutFigures {
    int pipes = 0;               // pipes with a length and both ends placed
    double kept = 0;             // share of them drawn 0.7 to 1.4 times as long as they are
    double least = 0, most = 0;  // the smallest and largest drawn / true ratio
    int crossings = 0;           // as count_crossings
    // Pairs of nodes drawn nearer than `spacing` (m at that scale) apart that
    // no pipe shorter than `spacing` joins.
    int crowded_pairs = 0;
};
LayoutFigures layout_figures(const LayoutNetwork& net, const Positions& at, double spacing);

// How many pairs of pipes cross: two pipes without a common end that meet, a
// pipe that runs through a node other than its ends, and two pipes that
// overlap along a common end all count.
int count_crossings(const LayoutNetwork& net, const Positions& at);

// The side file of a data file: the data file's path with ".xy" added.
std::filesystem::path side_file_path(const std::filesystem::path& data_path);

// The side file text: a header line "node,x,y", then one line per node in the
// network's order, x and y in metres to the millimetre.
std::string side_file_text(const LayoutNetwork& net, const Positions& at);
// As above for any named points, in name order.
std::string side_file_text(const Positions& at);

// Reads a side file's text. Throws std::runtime_error naming `where` and the
// line for a line that is not node,x,y with finite numbers, or a node given
// twice.
Positions parse_side_file(const std::string& text, const std::string& where);

// The positions of the network's nodes. When the side file exists it is read,
// and a node of the network it lacks ends the run with a message naming the
// node and the file; nodes it has beyond the network are left out and named in
// `warnings`. Otherwise the automatic layout is written to the side file and
// read back; when it cannot be written, the layout is used as it is and the
// reason is added to `warnings`.
Positions node_positions(const LayoutNetwork& net, const std::filesystem::path& data_path,
                         std::vector<std::string>& warnings);

}  // namespace pna::drawing
