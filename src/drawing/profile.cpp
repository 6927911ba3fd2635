#include "drawing/profile.h"

namespace pna::drawing {

namespace {

const PipeResult* pipe_of(const CaseResults& c, int section) {
    for (const PipeResult& p : c.pipes)
        if (p.section == section) return &p;
    return nullptr;
}

ProfilePoint point_at(double station, const RouteNode& n, const std::string& node) {
    return {station, n.ground, n.grade, n.ground + n.static_head, node};
}

}  // namespace

std::vector<ProfilePoint> route_profile(const CaseResults& c, const RouteResult& route) {
    std::vector<ProfilePoint> out;
    double station = 0;
    out.push_back(point_at(0, route.start, route.start_name));
    for (const RoutePosition& p : route.positions) {
        const ProfilePoint before = out.back();
        if (!p.device) {
            station += p.length;
        } else {
            // The device stands at the end node of its section; the grade falls
            // along the pipe by the pipe's loss (signed from the pipe table's
            // direction), then jumps to the device's setting.
            double loss = 0;
            if (const PipeResult* pipe = pipe_of(c, p.section)) {
                station += pipe->length;
                loss =
                    pipe->from == p.from && pipe->to == p.to ? pipe->head_loss : -pipe->head_loss;
            }
            ProfilePoint upstream = before;
            upstream.station = station;
            upstream.ground = p.end.ground;
            upstream.grade = before.grade - loss;
            upstream.node.clear();
            out.push_back(upstream);
        }
        out.push_back(point_at(station, p.end, p.to));
    }
    return out;
}

}  // namespace pna::drawing
