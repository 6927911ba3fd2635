// The grade profile (動水勾配線図) along a path of the network: ground,
// hydraulic grade and static level against the length along the path, with
// the pipe that reaches each station, for the graph and the table under it.
#pragma once

#include <string>
#include <vector>

#include "model/results.h"

namespace pna::drawing {

// One point of a grade profile: a station (cumulative length from the start of
// the path, m) and the levels there (m). A device adds a second point at its
// station: the levels on its pipe's side, then on the other.
struct ProfilePoint {
    double station = 0;
    double ground = 0;
    double grade = 0;
    double static_level = 0;
    std::string node;      // the node at the station; empty for a device's pipe side
    bool source = false;   // the node is the source: no minimum head applies
    double effective = 0;  // 有効水頭 of the node, m
    // The pipe from the previous station (none at the start): its length (m),
    // diameter (mm), flow (L/s, the magnitude) and the fall of the grade along
    // it in the direction of the path (m, negative where the grade rises).
    bool pipe = false;
    double length = 0, diameter = 0, flow = 0, loss = 0;
    // A device at this station: its label and head change (m), on the point
    // after it.
    std::string device;
    double device_change = 0;
};

// The profile of an open route from the route listing: for a pipe its length
// and the end node's levels; for a device the length and loss of its pipe from
// the pipe table, then the levels after the device.
std::vector<ProfilePoint> route_profile(const CaseResults& c, const RouteResult& route);

// The profile along a path of node names, each joined to the next by a pipe of
// the case, from the node and pipe tables; a pipe with a device (from the
// route listing) gets the device's jump at the device's end.
std::vector<ProfilePoint> path_profile(const CaseResults& c, const std::vector<std::string>& path);

// The node of the case with the least margin of effective head over
// `min_head` (m), the source left out; empty when there is none.
std::string least_favourable_node(const CaseResults& c, double min_head);

// The path from the source to `target` by which the water comes: from the
// target up the pipe that brings it the most flow, to the source; where that
// does not reach the source, the shortest path along the pipes. Empty when the
// target cannot be reached.
std::vector<std::string> supply_path(const CaseResults& c, const std::string& target);

// A path through the named nodes in order, each joined to the next by the
// shortest way along the pipes. Throws std::runtime_error naming a node that
// the network lacks or two that no pipes join.
std::vector<std::string> path_through(const CaseResults& c, const std::vector<std::string>& names);

}  // namespace pna::drawing
