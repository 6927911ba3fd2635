/*
 * Builds grade profiles from a case's results. route_profile walks a route listing's positions,
 * while path_profile walks a list of node names, finding the pipe between each pair in the pipe
 * table and any device on it in the route listings. Both add pipe lengths into the station, turn
 * each node into a ProfilePoint with point_at, and record the pipe that reached it with set_pipe.
 * The paths come from supply_path, which climbs from a target up the pipes bringing the most flow,
 * or from path_through, which joins named nodes; both fall back on a shortest-path search over
 * pipe lengths.
 */
#include "drawing/profile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <stdexcept>

namespace pna::drawing {

namespace {

// Linear search that returns the first pipe with this section, or null when no pipe has it.
const PipeResult* pipe_of(const CaseResults& c, int section) {
    for (const PipeResult& p : c.pipes)
        if (p.section == section) return &p;
    return nullptr;
}

ProfilePoint point_at(double station, const RouteNode& n, const std::string& node) {
    ProfilePoint p;
    p.station = station;
    p.ground = n.ground;
    p.grade = n.grade;
    p.static_level = n.ground + n.static_head;
    p.node = node;
    p.effective = n.effective;
    return p;
}

ProfilePoint point_at(double station, const NodeResult& n) {
    // Rebuilds a RouteNode from the node table so both overloads fill the levels the same way;
    // only this overload can mark a source.
    ProfilePoint p =
        point_at(station, RouteNode{n.grade, n.ground, n.static_head, n.effective}, n.name);
    p.source = n.source;
    return p;
}

void set_pipe(ProfilePoint& p, double length, double diameter, double flow, double loss) {
    p.pipe = true;
    p.length = length;
    p.diameter = diameter;
    // Flow is kept as a magnitude; the direction along the path is carried by the sign of loss
    // instead.
    p.flow = std::fabs(flow);
    p.loss = loss;
}

// The devices of the case by section: the position of the route listing that
// names each.
std::map<int, const RoutePosition*> devices_of(const CaseResults& c) {
    std::map<int, const RoutePosition*> devices;
    for (const RouteResult& r : c.routes)
        for (const RoutePosition& p : r.positions)
            if (p.device) devices.emplace(p.section, &p);
    return devices;
}

// Shortest paths along the pipes (by length) from `from`: the previous node of
// each node reached.
std::map<std::string, std::string> shortest_tree(const CaseResults& c, const std::string& from) {
    // Each pipe is added in both directions, so the search ignores flow direction.
    std::map<std::string, std::vector<std::pair<std::string, double>>> adj;
    for (const PipeResult& p : c.pipes) {
        adj[p.from].emplace_back(p.to, p.length);
        adj[p.to].emplace_back(p.from, p.length);
    }
    std::map<std::string, double> dist{{from, 0}};
    std::map<std::string, std::string> previous;
    using Entry = std::pair<double, std::string>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    queue.emplace(0, from);
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        // Skips stale queue entries whose node has since been reached by a shorter distance.
        if (d > dist[u]) continue;
        for (const auto& [v, len] : adj[u]) {
            auto it = dist.find(v);
            // Strict less-than keeps the first predecessor found on ties, so equal-length paths
            // resolve by the order of the pipe table.
            if (it == dist.end() || d + len < it->second) {
                dist[v] = d + len;
                previous[v] = u;
                queue.emplace(d + len, v);
            }
        }
    }
    return previous;
}

std::vector<std::string> shortest_path(const CaseResults& c, const std::string& from,
                                       const std::string& to) {
    if (from == to) return {from};
    const std::map<std::string, std::string> previous = shortest_tree(c, from);
    // Empty when `to` cannot be reached from `from`.
    if (!previous.count(to)) return {};
    std::vector<std::string> path{to};
    while (path.back() != from) path.push_back(previous.at(path.back()));
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

std::vector<ProfilePoint> route_profile(const CaseResults& c, const RouteResult& route) {
    std::vector<ProfilePoint> out;
    double station = 0;
    out.push_back(point_at(0, route.start, route.start_name));
    for (const RoutePosition& p : route.positions) {
        // A copy rather than a reference, because the pushes below may reallocate `out`.
        const ProfilePoint before = out.back();
        ProfilePoint end;
        if (!p.device) {
            station += p.length;
            end = point_at(station, p.end, p.to);
            set_pipe(end, p.length, p.diameter, p.flow, p.head_loss);
        } else {
            // The device stands at the end node of its section; the grade falls
            // along the pipe by the pipe's loss (signed from the pipe table's
            // direction), then jumps to the device's setting.
            double loss = 0;
            const PipeResult* pipe = pipe_of(c, p.section);
            if (pipe) {
                station += pipe->length;
                // Example: the pipe table runs A to B with a loss of 2 m and the route walks B to
                // A, so loss is −2 and the grade rises 2 m.
                loss =
                    pipe->from == p.from && pipe->to == p.to ? pipe->head_loss : -pipe->head_loss;
            }
            // The pipe-side point copies the previous point, so its static level and effective
            // head are the previous node's; only station, ground and grade are replaced.
            ProfilePoint upstream = before;
            upstream.station = station;
            upstream.ground = p.end.ground;
            upstream.grade = before.grade - loss;
            upstream.node.clear();
            upstream.pipe = false;
            upstream.device.clear();
            out.push_back(upstream);
            end = point_at(station, p.end, p.to);
            // Without a table pipe the end point carries no pipe and the station does not advance.
            if (pipe) set_pipe(end, pipe->length, pipe->diameter, pipe->flow, loss);
            end.device = p.device_label;
            end.device_change = p.device_change;
        }
        out.push_back(end);
    }
    // Marks sources afterwards, because route nodes carry no source flag.
    for (ProfilePoint& p : out)
        for (const NodeResult& n : c.nodes)
            if (n.source && n.name == p.node) p.source = true;
    return out;
}

std::vector<ProfilePoint> path_profile(const CaseResults& c, const std::vector<std::string>& path) {
    std::map<std::string, const NodeResult*> node;
    for (const NodeResult& n : c.nodes) node.emplace(n.name, &n);
    const std::map<int, const RoutePosition*> devices = devices_of(c);
    std::vector<ProfilePoint> out;
    double station = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        auto here = node.find(path[i]);
        if (here == node.end()) throw std::runtime_error("節点 " + path[i] + " は管網にありません");
        if (i == 0) {
            out.push_back(point_at(0, *here->second));
            continue;
        }
        const std::string& from = path[i - 1];
        const PipeResult* pipe = nullptr;
        for (const PipeResult& p : c.pipes)
            if ((p.from == from && p.to == path[i]) || (p.to == from && p.from == path[i]))
                if (!pipe || p.length < pipe->length) pipe = &p;
        if (!pipe)
            throw std::runtime_error("節点 " + from + " と " + path[i] + " の間に管路がありません");
        // The fall of the grade along the pipe in the direction of the path.
        const double loss = pipe->from == from ? pipe->head_loss : -pipe->head_loss;
        const ProfilePoint before = out.back();
        station += pipe->length;
        ProfilePoint end = point_at(station, *here->second);
        set_pipe(end, pipe->length, pipe->diameter, pipe->flow, loss);
        // Only devices named in some route listing are found; a device pipe that no route lists is
        // drawn as a plain pipe.
        if (auto dev = devices.find(pipe->section); dev != devices.end()) {
            const RoutePosition& d = *dev->second;
            ProfilePoint side;
            side.node.clear();
            // The device stands at its section's end node, so this asks whether the path reaches
            // the device's node at this step.
            if (d.to == path[i]) {
                // Met before the device: the pipe's side holds the grade of the
                // node behind, less the pipe's loss.
                side = before;
                side.station = station;
                side.ground = end.ground;
                side.grade = before.grade - loss;
                side.node.clear();
                side.pipe = false;
                side.device.clear();
                out.push_back(side);
                end.device = d.device_label;
                end.device_change = d.device_change;
            } else {
                // Walked against the device: it stands at the node behind, whose
                // pipe side holds the grade of this node plus the pipe's loss.
                side = end;
                side.station = before.station;
                side.ground = before.ground;
                // Example: end grade 40 m and loss 3 m give a pipe-side grade of 43 m at the
                // previous station.
                side.grade = end.grade + loss;
                side.node.clear();
                side.pipe = false;
                side.device = d.device_label;
                // Negated because the device is crossed against its direction.
                side.device_change = -d.device_change;
                out.push_back(side);
            }
        }
        out.push_back(end);
    }
    return out;
}

std::string least_favourable_node(const CaseResults& c, double min_head) {
    const NodeResult* worst = nullptr;
    for (const NodeResult& n : c.nodes) {
        if (n.source) continue;
        // Subtracting min_head from both sides keeps the order of the effective heads, so the
        // lowest effective head wins; on ties the earliest node stays.
        if (!worst || n.effective - min_head < worst->effective - min_head) worst = &n;
    }
    return worst ? worst->name : std::string();
}

std::vector<std::string> supply_path(const CaseResults& c, const std::string& target) {
    std::string source;
    for (const NodeResult& n : c.nodes)
        if (n.source) source = n.name;
    if (source.empty()) return {};
    std::vector<std::string> path{target};
    std::set<std::string> seen{target};
    while (path.back() != source) {
        const std::string& u = path.back();
        const PipeResult* feed = nullptr;
        for (const PipeResult& p : c.pipes) {
            // Positive flow runs from `from` to `to`, so the pipe feeds u when u is the end the
            // flow runs toward.
            const bool arrives = (p.to == u && p.flow > 0) || (p.from == u && p.flow < 0);
            if (arrives && (!feed || std::fabs(p.flow) > std::fabs(feed->flow))) feed = &p;
        }
        const std::string next = !feed ? std::string() : feed->to == u ? feed->from : feed->to;
        // A dead end or a revisited node, as in a loop of flows, abandons the climb for the
        // shortest path from the source to the target.
        if (next.empty() || !seen.insert(next).second) return shortest_path(c, source, target);
        path.push_back(next);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<std::string> path_through(const CaseResults& c, const std::vector<std::string>& names) {
    std::set<std::string> known;
    for (const NodeResult& n : c.nodes) known.insert(n.name);
    std::vector<std::string> path;
    for (const std::string& name : names) {
        if (!known.count(name)) throw std::runtime_error("節点 " + name + " は管網にありません");
        if (path.empty()) {
            path.push_back(name);
            continue;
        }
        const std::vector<std::string> leg = shortest_path(c, path.back(), name);
        if (leg.empty())
            throw std::runtime_error("節点 " + path.back() + " から " + name +
                                     " へ管路がつながっていません");
        // Each leg starts with the current last node, so the leg's first node is skipped; for
        // example, path A,B and leg B,C,D give A,B,C,D.
        path.insert(path.end(), leg.begin() + 1, leg.end());
    }
    return path;
}

}  // namespace pna::drawing
