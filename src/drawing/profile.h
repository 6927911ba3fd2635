// The grade profile of an open route (動水勾配線図): ground, hydraulic grade
// and static level against the length along the route.
#pragma once

#include <string>
#include <vector>

#include "model/results.h"

namespace pna::drawing {

// One point of a grade profile: a station (cumulative length from the start of
// the route, m) and the levels there (m). A device adds a second point at its
// station: the levels just before it, then after it.
struct ProfilePoint {
    double station = 0;
    double ground = 0;
    double grade = 0;
    double static_level = 0;
    std::string node;  // the node at the station; empty for the point before a device
};

// The profile of an open route from the route listing: for a pipe its length
// and the end node's levels; for a device the length and loss of its pipe from
// the pipe table, then the levels after the device.
std::vector<ProfilePoint> route_profile(const CaseResults& c, const RouteResult& route);

}  // namespace pna::drawing
