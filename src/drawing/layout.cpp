#include "drawing/layout.h"

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/boyer_myrvold_planar_test.hpp>
#include <boost/graph/chrobak_payne_drawing.hpp>
#include <boost/graph/connected_components.hpp>
#include <boost/graph/make_biconnected_planar.hpp>
#include <boost/graph/make_maximal_planar.hpp>
#include <boost/graph/planar_canonical_ordering.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <queue>
#include <set>
#include <stdexcept>
#include <system_error>

#include "io/file_checks.h"

namespace pna::drawing {

namespace {

// A connected part of the network: its nodes (indices into the network's list)
// and its pipes as pairs of local indices with their lengths.
struct Part {
    std::vector<int> nodes;
    std::vector<std::pair<int, int>> edges;
    std::vector<double> lengths;
};

using Coords = std::vector<Point>;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double round_mm(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;  // no "-0.000" in the side file
}

int crossings_of(const std::vector<std::pair<int, int>>& edges, const Coords& at);
int orientation(const Point& a, const Point& b, const Point& c);
bool within(const Point& a, const Point& b, const Point& c);
bool segments_meet(const Point& a, const Point& b, const Point& c, const Point& d);

// Shortest distances along the pipes between every pair of nodes of a part,
// from one Dijkstra search per node.
std::vector<std::vector<double>> pipe_distances(const Part& part) {
    const int n = static_cast<int>(part.nodes.size());
    std::vector<std::vector<std::pair<int, double>>> adj(n);
    for (size_t e = 0; e < part.edges.size(); ++e) {
        const auto [a, b] = part.edges[e];
        adj[a].emplace_back(b, part.lengths[e]);
        adj[b].emplace_back(a, part.lengths[e]);
    }
    std::vector<std::vector<double>> dist(n, std::vector<double>(n, kInfinity));
    using Entry = std::pair<double, int>;
    for (int s = 0; s < n; ++s) {
        std::vector<double>& d = dist[s];
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        d[s] = 0;
        queue.emplace(0, s);
        while (!queue.empty()) {
            const auto [du, u] = queue.top();
            queue.pop();
            if (du > d[u]) continue;
            for (const auto& [v, len] : adj[u])
                if (du + len < d[v]) {
                    d[v] = du + len;
                    queue.emplace(d[v], v);
                }
        }
    }
    return dist;
}

// Classical scaling of the distances: the two leading eigenvectors of the
// doubly centred matrix of squared distances, found by orthogonal iteration
// from fixed start vectors, so that the same network always starts alike.
Coords classical_scaling(const std::vector<std::vector<double>>& dist) {
    const int n = static_cast<int>(dist.size());
    std::vector<std::vector<double>> b(n, std::vector<double>(n));
    std::vector<double> row_mean(n, 0.0);
    double all_mean = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            b[i][j] = dist[i][j] * dist[i][j];
            row_mean[i] += b[i][j];
        }
        all_mean += row_mean[i];
        row_mean[i] /= n;
    }
    all_mean /= static_cast<double>(n) * n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            b[i][j] = -0.5 * (b[i][j] - row_mean[i] - row_mean[j] + all_mean);
    std::vector<double> u(n), v(n);
    for (int i = 0; i < n; ++i) {
        u[i] = std::cos(1.0 + i * 0.618);
        v[i] = std::sin(2.0 + i * 1.414);
    }
    auto normalise = [](std::vector<double>& x) {
        double s = 0;
        for (double a : x) s += a * a;
        s = std::sqrt(s);
        if (s > 0)
            for (double& a : x) a /= s;
        return s;
    };
    double lu = 0, lv = 0;
    for (int iter = 0; iter < 200; ++iter) {
        std::vector<double> bu(n, 0.0), bv(n, 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                bu[i] += b[i][j] * u[j];
                bv[i] += b[i][j] * v[j];
            }
        lu = normalise(bu);
        double dot = 0;
        for (int i = 0; i < n; ++i) dot += bu[i] * bv[i];
        for (int i = 0; i < n; ++i) bv[i] -= dot * bu[i];
        lv = normalise(bv);
        u.swap(bu);
        v.swap(bv);
    }
    Coords c(n);
    for (int i = 0; i < n; ++i) c[i] = {u[i] * std::sqrt(lu), v[i] * std::sqrt(lv)};
    return c;
}

// The stress of a drawing: the squared differences between drawn and pipe
// distances, each pair weighted by 1 / distance², summed over all pairs.
double stress_of(const std::vector<std::vector<double>>& dist, const Coords& at) {
    double s = 0;
    const int n = static_cast<int>(at.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double d = dist[i][j];
            if (!(d > 0) || d == kInfinity) continue;
            const double e = std::hypot(at[i].x - at[j].x, at[i].y - at[j].y) - d;
            s += e * e / (d * d);
        }
    return s;
}

double distance_to_segment(const Point& p, const Point& a, const Point& b) {
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - vx * t, p.y - a.y - vy * t);
}

// Whether node v moved to p would have one of its pipes cross another pipe,
// or come nearer than `clearance` to a node not at its ends, or v itself that
// near to a pipe not at it.
bool move_crosses(const Part& part, const std::vector<std::vector<int>>& adj, const Coords& at,
                  int v, Point p, double clearance) {
    for (auto [c, d] : part.edges) {
        if (c == v || d == v) continue;
        if (distance_to_segment(p, at[c], at[d]) < clearance) return true;
        for (int u : adj[v]) {
            if (c == u || d == u) continue;  // meets it at u only, unless it comes near
            if (segments_meet(p, at[u], at[c], at[d])) return true;
        }
    }
    for (int u : adj[v])
        for (int w = 0; w < static_cast<int>(at.size()); ++w)
            if (w != v && w != u && distance_to_segment(at[w], p, at[u]) < clearance) return true;
    return false;
}

// Stress majorization: each node in turn moves to where its weighted
// distances to all others are best kept, until the stress settles. With
// `uncrossed`, a drawing without crossings keeps them out: a move that would
// make pipes cross is shortened, or not made.
Coords majorize(const std::vector<std::vector<double>>& dist, Coords at,
                const Part* uncrossed = nullptr, double clearance = 0) {
    const int n = static_cast<int>(at.size());
    if (n < 2) return at;
    std::vector<std::vector<int>> adj(n);
    if (uncrossed)
        for (auto [a, b] : uncrossed->edges) {
            adj[a].push_back(b);
            adj[b].push_back(a);
        }
    constexpr int kMaxSweeps = 600;
    constexpr double kSettled = 1e-6;  // relative change of the stress
    double before = stress_of(dist, at);
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        for (int i = 0; i < n; ++i) {
            double x = 0, y = 0, weights = 0;
            for (int j = 0; j < n; ++j) {
                const double d = dist[i][j];
                if (j == i || !(d > 0) || d == kInfinity) continue;
                const double w = 1 / (d * d);
                const double dx = at[i].x - at[j].x, dy = at[i].y - at[j].y;
                const double drawn = std::hypot(dx, dy);
                x += w * at[j].x;
                y += w * at[j].y;
                if (drawn > 1e-9) {
                    x += w * d * dx / drawn;
                    y += w * d * dy / drawn;
                }
                weights += w;
            }
            if (!(weights > 0)) continue;
            const Point target{x / weights, y / weights};
            if (!uncrossed) {
                at[i] = target;
                continue;
            }
            for (double step : {1.0, 0.5, 0.25}) {
                const Point p{at[i].x + (target.x - at[i].x) * step,
                              at[i].y + (target.y - at[i].y) * step};
                if (!move_crosses(*uncrossed, adj, at, i, p, clearance)) {
                    at[i] = p;
                    break;
                }
            }
        }
        const double after = stress_of(dist, at);
        const bool settled = before - after <= kSettled * std::max(before, 1e-12);
        before = after;
        if (settled) break;
    }
    return at;
}

// A tree drawn out from its centre with every pipe at its own length: each
// branch gets an angle range as wide as its share of the leaves (at most a
// half turn), and each node stands from its parent in the middle direction of
// its range. A branch then lies within the cone of its range from its parent,
// and cones of different ranges meet only at their apex: no two pipes cross.
Coords radial_tree(const Part& part, const std::vector<std::vector<double>>& dist) {
    const int n = static_cast<int>(part.nodes.size());
    int centre = 0;
    double eccentricity = kInfinity;
    for (int v = 0; v < n; ++v) {
        const double e = *std::max_element(dist[v].begin(), dist[v].end());
        if (e < eccentricity) {
            eccentricity = e;
            centre = v;
        }
    }
    std::vector<std::vector<std::pair<int, double>>> adj(n);
    for (size_t e = 0; e < part.edges.size(); ++e) {
        const auto [a, b] = part.edges[e];
        adj[a].emplace_back(b, part.lengths[e]);
        adj[b].emplace_back(a, part.lengths[e]);
    }
    std::vector<std::vector<std::pair<int, double>>> children(n);
    std::vector<int> parent(n, -1), order{centre};
    std::vector<bool> seen(n, false);
    seen[centre] = true;
    for (size_t k = 0; k < order.size(); ++k) {
        const int u = order[k];
        for (const auto& [v, len] : adj[u])
            if (!seen[v]) {
                seen[v] = true;
                parent[v] = u;
                children[u].emplace_back(v, len);
                order.push_back(v);
            }
    }
    std::vector<double> leaves(n, 0.0);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int u = *it;
        if (children[u].empty()) leaves[u] = 1;
        if (parent[u] >= 0) leaves[parent[u]] += leaves[u];
    }
    std::vector<double> from(n, 0.0), span(n, 2 * std::numbers::pi);
    Coords at(n);
    for (int u : order) {
        double start = from[u];
        for (const auto& [v, len] : children[u]) {
            const double share = span[u] * leaves[v] / leaves[u];
            span[v] = std::min(share, std::numbers::pi * 0.98);
            from[v] = start + (share - span[v]) / 2;
            start += share;
            const double angle = from[v] + span[v] / 2;
            at[v] = {at[u].x + len * std::cos(angle), at[u].y + len * std::sin(angle)};
        }
    }
    return at;
}

// Takes crossings out of a tree's drawing while keeping every pipe's drawn
// length: where two pipes cross, the branch beyond one of their ends is turned
// rigidly about the end it hangs from, by the angle that leaves the fewest
// crossings; repeated while that helps.
Coords untangle_tree(const Part& part, Coords at) {
    const int n = static_cast<int>(part.nodes.size());
    std::vector<std::vector<int>> adj(n);
    for (auto [a, b] : part.edges) {
        adj[a].push_back(b);
        adj[b].push_back(a);
    }
    // The nodes on v's side of the pipe u-v.
    auto branch = [&](int u, int v) {
        std::vector<int> nodes{v};
        std::vector<bool> seen(n, false);
        seen[u] = seen[v] = true;
        for (size_t k = 0; k < nodes.size(); ++k)
            for (int w : adj[nodes[k]])
                if (!seen[w]) {
                    seen[w] = true;
                    nodes.push_back(w);
                }
        return nodes;
    };
    int crossings = crossings_of(part.edges, at);
    for (int round = 0; round < 4 * n && crossings > 0; ++round) {
        // The pipes of the first crossing found.
        std::vector<std::pair<int, int>> crossing;
        const int m = static_cast<int>(part.edges.size());
        for (int i = 0; i < m && crossing.empty(); ++i)
            for (int j = i + 1; j < m && crossing.empty(); ++j)
                if (crossings_of({part.edges[i], part.edges[j]}, at) > 0)
                    crossing = {part.edges[i], part.edges[j]};
        if (crossing.empty()) break;  // a node on a pipe: left as it is
        Coords best = at;
        int least = crossings;
        for (auto [a, b] : crossing)
            for (auto [pivot, end] : {std::pair{a, b}, std::pair{b, a}}) {
                const std::vector<int> moved = branch(pivot, end);
                if (static_cast<int>(moved.size()) * 2 > n) continue;  // turn the smaller side
                for (int k = 1; k < 36; ++k) {
                    const double turn = 2 * std::numbers::pi * k / 36;
                    const double c = std::cos(turn), s = std::sin(turn);
                    Coords tried = at;
                    for (int v : moved) {
                        const double dx = at[v].x - at[pivot].x, dy = at[v].y - at[pivot].y;
                        tried[v] = {at[pivot].x + dx * c - dy * s, at[pivot].y + dx * s + dy * c};
                    }
                    const int left = crossings_of(part.edges, tried);
                    if (left < least) {
                        least = left;
                        best = std::move(tried);
                    }
                }
            }
        if (least >= crossings) break;
        at = std::move(best);
        crossings = least;
    }
    return at;
}

// Turns the drawing so that most pipes run along the axes (a grid stands
// square on the sheet) and it is wider than it is high.
void square_up(const Part& part, Coords& at) {
    double s = 0, c = 0;
    for (auto [a, b] : part.edges) {
        const double dx = at[b].x - at[a].x, dy = at[b].y - at[a].y;
        const double len = std::hypot(dx, dy);
        if (len <= 0) continue;
        const double phi = std::atan2(dy, dx);
        s += len * std::sin(4 * phi);
        c += len * std::cos(4 * phi);
    }
    const double turn = s == 0 && c == 0 ? 0 : -std::atan2(s, c) / 4;
    const double ct = std::cos(turn), st = std::sin(turn);
    double x0 = kInfinity, x1 = -kInfinity, y0 = kInfinity, y1 = -kInfinity;
    for (Point& p : at) {
        p = {p.x * ct - p.y * st, p.x * st + p.y * ct};
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    if (y1 - y0 > (x1 - x0) * 1.0001)
        for (Point& p : at) p = {-p.y, p.x};
}

// A straight-line drawing without crossings on the Chrobak-Payne grid, or
// nothing when the part is not planar.
std::optional<Coords> planar_drawing(const Part& part) {
    const int n = static_cast<int>(part.nodes.size());
    if (n <= 2) {
        Coords c(n);
        if (n == 2) c[1] = {1, 0};
        return c;
    }
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS,
                                        boost::property<boost::vertex_index_t, int>,
                                        boost::property<boost::edge_index_t, int>>;
    using Edge = boost::graph_traits<Graph>::edge_descriptor;
    Graph g(n);
    std::set<std::pair<int, int>> seen;
    for (auto [a, b] : part.edges)
        if (a != b && seen.insert({std::min(a, b), std::max(a, b)}).second)
            boost::add_edge(a, b, g);
    auto reindex = [&g] {
        int k = 0;
        for (auto [it, end] = boost::edges(g); it != end; ++it)
            boost::put(boost::edge_index, g, *it, k++);
    };
    std::vector<std::vector<Edge>> storage(n);
    auto embedding =
        boost::make_iterator_property_map(storage.begin(), boost::get(boost::vertex_index, g));
    auto embed = [&] {
        reindex();
        for (auto& s : storage) s.clear();
        return boost::boyer_myrvold_planarity_test(
            boost::boyer_myrvold_params::graph = g,
            boost::boyer_myrvold_params::embedding = embedding);
    };
    if (!embed()) return std::nullopt;
    boost::make_biconnected_planar(g, embedding);
    if (!embed()) return std::nullopt;
    boost::make_maximal_planar(g, embedding);
    if (!embed()) return std::nullopt;
    std::vector<boost::graph_traits<Graph>::vertex_descriptor> ordering;
    boost::planar_canonical_ordering(g, embedding, std::back_inserter(ordering));
    struct GridPoint {
        std::size_t x = 0, y = 0;
    };
    std::vector<GridPoint> grid(n);
    boost::chrobak_payne_straight_line_drawing(
        g, embedding, ordering.begin(), ordering.end(),
        boost::make_iterator_property_map(grid.begin(), boost::get(boost::vertex_index, g)));
    Coords c(n);
    for (int v = 0; v < n; ++v)
        c[v] = {static_cast<double>(grid[v].x), static_cast<double>(grid[v].y)};
    return c;
}

double mean_drawn_length(const Part& part, const Coords& at) {
    double sum = 0;
    for (auto [a, b] : part.edges) sum += std::hypot(at[a].x - at[b].x, at[a].y - at[b].y);
    return part.edges.empty() ? 0 : sum / static_cast<double>(part.edges.size());
}

void scale_to(Coords& at, double factor) {
    for (Point& p : at) p = {p.x * factor, p.y * factor};
}

bool is_tree(const Part& part) {
    std::set<std::pair<int, int>> pairs;
    for (auto [a, b] : part.edges) pairs.insert({std::min(a, b), std::max(a, b)});
    return pairs.size() + 1 == part.nodes.size();
}

// The layout of one connected part, in metres, its lower left corner at 0,0:
// stress majorization on the distances along the pipes from a classical
// scaling of them. Where that leaves pipes crossing, a drawing without
// crossings (radial for a tree, straight-line planar otherwise) is majorized
// too, and the drawing with the fewer crossings, then the lower stress, kept.
Coords lay_out_part(const Part& part, double mean_length) {
    const int n = static_cast<int>(part.nodes.size());
    Coords best;
    if (n == 1) {
        best.assign(1, Point{});
    } else {
        const std::vector<std::vector<double>> dist = pipe_distances(part);
        Coords seed = classical_scaling(dist);
        // A small fixed offset, so that a chain whose scaling lies on one line
        // can still unfold into the plane.
        for (int v = 0; v < n; ++v) {
            seed[v].x += mean_length * 0.01 * std::cos(2.4 * v);
            seed[v].y += mean_length * 0.01 * std::sin(2.4 * v);
        }
        best = majorize(dist, seed);
        int best_crossings = crossings_of(part.edges, best);
        double best_stress = stress_of(dist, best);
        auto consider = [&](const Coords& c) {
            const int crossings = crossings_of(part.edges, c);

            const double stress = stress_of(dist, c);
            if (crossings < best_crossings ||
                (crossings == best_crossings && stress < best_stress)) {
                best = c;
                best_crossings = crossings;
                best_stress = stress;
            }
        };
        if (best_crossings > 0) {
            if (is_tree(part)) {
                consider(untangle_tree(part, best));
                if (best_crossings > 0) {
                    const Coords radial = radial_tree(part, dist);
                    consider(majorize(dist, radial, &part, mean_length * 0.05));
                }
            } else if (std::optional<Coords> planar = planar_drawing(part)) {
                const double drawn = mean_drawn_length(part, *planar);
                if (drawn > 0) scale_to(*planar, mean_length / drawn);
                consider(majorize(dist, *planar));
                if (crossings_of(part.edges, *planar) == 0)
                    consider(majorize(dist, *planar, &part, mean_length * 0.05));
            }
        }
        // One common scale: the pipes drawn as long in all as they are.
        double drawn = 0, given = 0;
        for (size_t e = 0; e < part.edges.size(); ++e) {
            const auto [a, b] = part.edges[e];
            drawn += std::hypot(best[a].x - best[b].x, best[a].y - best[b].y);
            given += part.lengths[e];
        }
        if (drawn > 0 && given > 0) scale_to(best, given / drawn);
        square_up(part, best);
    }
    double x0 = best[0].x, y0 = best[0].y;
    for (const Point& p : best) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
    }
    for (Point& p : best) p = {p.x - x0, p.y - y0};
    return best;
}

// Orientation of c against the line a-b: positive to the left, 0 on it (with a
// tolerance relative to the size of the figure).
int orientation(const Point& a, const Point& b, const Point& c) {
    const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double size = std::max({std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(c.x - a.x),
                                  std::fabs(c.y - a.y), 1e-9});
    if (std::fabs(v) <= 1e-12 * size * size) return 0;
    return v > 0 ? 1 : -1;
}

// c, known to be on the line a-b, lies within the segment a-b.
bool within(const Point& a, const Point& b, const Point& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}

bool same(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y;
}

bool segments_meet(const Point& a, const Point& b, const Point& c, const Point& d) {
    const int o1 = orientation(a, b, c), o2 = orientation(a, b, d);
    const int o3 = orientation(c, d, a), o4 = orientation(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) ||
           (o3 == 0 && within(c, d, a)) || (o4 == 0 && within(c, d, b));
}

int crossings_of(const std::vector<std::pair<int, int>>& edges, const Coords& at) {
    int count = 0;
    const int m = static_cast<int>(edges.size());
    for (int i = 0; i < m; ++i) {
        const auto [a, b] = edges[i];
        if (a == b) continue;
        for (int j = i + 1; j < m; ++j) {
            const auto [c, d] = edges[j];
            if (c == d) continue;
            const bool ac = a == c, ad = a == d, bc = b == c, bd = b == d;
            if ((ac && bd) || (ad && bc)) continue;  // parallel pipes share their line
            if (ac || ad || bc || bd) {
                // A common end: they cross only when they run on along each other.
                const int s = ac || ad ? a : b;
                const int p = s == a ? b : a;
                const int q = s == c ? d : c;
                if (orientation(at[s], at[p], at[q]) == 0 &&
                    (at[p].x - at[s].x) * (at[q].x - at[s].x) +
                            (at[p].y - at[s].y) * (at[q].y - at[s].y) >
                        0)
                    ++count;
                continue;
            }
            if (segments_meet(at[a], at[b], at[c], at[d])) ++count;
        }
        // A node on the pipe between its ends.
        for (int v = 0; v < static_cast<int>(at.size()); ++v) {
            if (v == a || v == b) continue;
            if (same(at[v], at[a]) || same(at[v], at[b]) ||
                (orientation(at[a], at[b], at[v]) == 0 && within(at[a], at[b], at[v])))
                ++count;
        }
    }
    return count;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string metres(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", round_mm(v));
    return buf;
}

}  // namespace

Positions automatic_layout(const LayoutNetwork& net) {
    std::map<std::string, int> index;
    for (const std::string& name : net.nodes) index.emplace(name, static_cast<int>(index.size()));
    const int n = static_cast<int>(net.nodes.size());
    std::vector<std::pair<int, int>> edges;
    std::vector<double> lengths;
    double total = 0;
    for (const LayoutPipe& p : net.pipes) {
        auto a = index.find(p.from), b = index.find(p.to);
        if (a == index.end() || b == index.end() || a->second == b->second) continue;
        edges.emplace_back(a->second, b->second);
        const double len = std::isfinite(p.length) && p.length > 0 ? p.length : 0;
        lengths.push_back(len);
        total += len;
    }
    // A pipe without a length is drawn as long as the others are on average.
    double mean = edges.empty() ? 0 : total / static_cast<double>(edges.size());
    if (!(mean > 0)) mean = 100;
    for (double& len : lengths)
        if (len < mean * 0.05) len = std::max(len, mean * 0.05);

    using Simple = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
    Simple g(n);
    for (auto [a, b] : edges) boost::add_edge(a, b, g);
    std::vector<int> component(n);
    const int parts =
        n == 0 ? 0 : static_cast<int>(boost::connected_components(g, component.data()));
    std::vector<Part> part(parts);
    std::vector<int> local(n);
    for (int v = 0; v < n; ++v) {
        local[v] = static_cast<int>(part[component[v]].nodes.size());
        part[component[v]].nodes.push_back(v);
    }
    for (size_t e = 0; e < edges.size(); ++e) {
        Part& p = part[component[edges[e].first]];
        p.edges.emplace_back(local[edges[e].first], local[edges[e].second]);
        p.lengths.push_back(lengths[e]);
    }

    Positions at;
    double x_offset = 0;
    for (const Part& p : part) {
        const Coords c = lay_out_part(p, mean);
        double width = 0;
        for (size_t v = 0; v < c.size(); ++v) {
            at[net.nodes[p.nodes[v]]] = {round_mm(x_offset + c[v].x), round_mm(c[v].y)};
            width = std::max(width, c[v].x);
        }
        x_offset += width + mean;
    }
    return at;
}

int count_crossings(const LayoutNetwork& net, const Positions& at) {
    std::map<std::string, int> index;
    Coords coords;
    for (const auto& [name, p] : at) {
        index.emplace(name, static_cast<int>(coords.size()));
        coords.push_back(p);
    }
    std::vector<std::pair<int, int>> edges;
    for (const LayoutPipe& p : net.pipes) {
        auto a = index.find(p.from), b = index.find(p.to);
        if (a != index.end() && b != index.end()) edges.emplace_back(a->second, b->second);
    }
    return crossings_of(edges, coords);
}

LayoutFigures layout_figures(const LayoutNetwork& net, const Positions& at, double spacing) {
    LayoutFigures f;
    std::vector<std::pair<double, double>> drawn_given;
    double drawn = 0, given = 0;
    for (const LayoutPipe& p : net.pipes) {
        auto a = at.find(p.from), b = at.find(p.to);
        if (a == at.end() || b == at.end() || !(p.length > 0) || p.from == p.to) continue;
        const double d = std::hypot(a->second.x - b->second.x, a->second.y - b->second.y);
        drawn_given.emplace_back(d, p.length);
        drawn += d;
        given += p.length;
    }
    f.pipes = static_cast<int>(drawn_given.size());
    const double scale = drawn > 0 ? given / drawn : 1;
    int kept = 0;
    for (size_t i = 0; i < drawn_given.size(); ++i) {
        const double ratio = drawn_given[i].first * scale / drawn_given[i].second;
        f.least = i == 0 ? ratio : std::min(f.least, ratio);
        f.most = i == 0 ? ratio : std::max(f.most, ratio);
        kept += ratio >= 0.7 && ratio <= 1.4;
    }
    f.kept = f.pipes ? static_cast<double>(kept) / f.pipes : 1;
    f.crossings = count_crossings(net, at);
    std::set<std::pair<std::string, std::string>> short_pipes;
    for (const LayoutPipe& p : net.pipes)
        if (p.length < spacing)
            short_pipes.insert({std::min(p.from, p.to), std::max(p.from, p.to)});
    for (auto i = at.begin(); i != at.end(); ++i)
        for (auto j = std::next(i); j != at.end(); ++j)
            if (std::hypot(i->second.x - j->second.x, i->second.y - j->second.y) * scale <
                    spacing &&
                !short_pipes.count({i->first, j->first}))
                ++f.crowded_pairs;
    return f;
}

std::filesystem::path side_file_path(const std::filesystem::path& data_path) {
    std::filesystem::path p = data_path;
    p += ".xy";
    return p;
}

std::string side_file_text(const LayoutNetwork& net, const Positions& at) {
    std::string text = "node,x,y\n";
    for (const std::string& name : net.nodes) {
        auto it = at.find(name);
        if (it == at.end()) continue;
        text += name + "," + metres(it->second.x) + "," + metres(it->second.y) + "\n";
    }
    return text;
}

std::string side_file_text(const Positions& at) {
    std::string text = "node,x,y\n";
    for (const auto& [name, p] : at) text += name + "," + metres(p.x) + "," + metres(p.y) + "\n";
    return text;
}

Positions parse_side_file(const std::string& text, const std::string& where) {
    Positions at;
    size_t pos = 0;
    int line_no = 0;
    bool first = true;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) pos = 3;  // a byte order mark from a spreadsheet
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(where + ":" + std::to_string(line_no) + ": " + why);
        };
        std::vector<std::string> fields;
        size_t from = 0;
        for (;;) {
            const size_t comma = line.find(',', from);
            fields.push_back(trim(line.substr(from, comma - from)));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        const bool header = first && fields.size() == 3 && fields[1] == "x" && fields[2] == "y";
        first = false;
        if (header) continue;
        if (fields.size() != 3) fail("節点名,x,y の 3 項目ではありません");
        if (fields[0].empty()) fail("節点名がありません");
        double xy[2];
        for (int k = 0; k < 2; ++k) {
            const std::string& f = fields[k + 1];
            auto r = std::from_chars(f.data(), f.data() + f.size(), xy[k]);
            if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size() ||
                !std::isfinite(xy[k]))
                fail(std::string(k == 0 ? "x" : "y") + " 座標 " + f + " は数値ではありません");
        }
        if (!at.emplace(fields[0], Point{xy[0], xy[1]}).second)
            fail("節点 " + fields[0] + " が 2 度あります");
    }
    return at;
}

namespace {

// At most five names, then "..." and how many in all.
std::string name_list(const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size() && i < 5; ++i) list += (i ? ", " : "") + names[i];
    if (names.size() > 5) list += " ... (" + std::to_string(names.size()) + " 個)";
    return list;
}

// Nodes without a position: each beside the average of its placed neighbours
// (offset by a tenth of the shortest of those pipes, so that it does not sit
// on one of them), spreading out from the placed part; a node that reaches no
// placed node goes below the drawing.
void place_missing_nodes(const LayoutNetwork& net, Positions& at) {
    bool placed_one = true;
    while (placed_one) {
        placed_one = false;
        for (const std::string& name : net.nodes) {
            if (at.count(name)) continue;
            double x = 0, y = 0, shortest = 0;
            int n = 0;
            for (const LayoutPipe& p : net.pipes) {
                const std::string* other = p.from == name ? &p.to
                                           : p.to == name ? &p.from
                                                          : nullptr;
                if (!other) continue;
                auto it = at.find(*other);
                if (it == at.end()) continue;
                x += it->second.x;
                y += it->second.y;
                shortest = n == 0 ? p.length : std::min(shortest, p.length);
                ++n;
            }
            if (n == 0) continue;
            const double step = std::max(shortest, 1.0) / 10;
            at.emplace(name, Point{x / n + step, y / n - step});
            placed_one = true;
        }
    }
    double min_x = 0, min_y = 0;
    bool first = true;
    for (const auto& [name, p] : at) {
        min_x = first ? p.x : std::min(min_x, p.x);
        min_y = first ? p.y : std::min(min_y, p.y);
        first = false;
    }
    int k = 0;
    for (const std::string& name : net.nodes)
        if (!at.count(name)) at.emplace(name, Point{min_x + 10.0 * k++, min_y - 10.0});
}

// The last line of a side file the program laid out: the layout's version and
// a checksum (FNV-1a) of every byte before the line, so that a file nobody has
// edited since is known and may be laid out anew by a later version.
constexpr int kLayoutVersion = 2;
const std::string kLayoutMark = "# 自動配置 ";

std::string checksum_text(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string layout_mark(const std::string& body) {
    return kLayoutMark + std::to_string(kLayoutVersion) + " " + checksum_text(body) + "\n";
}

// What the program can tell of a side file it reads.
enum class SideFileOrigin { Edited, LaidOutBefore, LaidOutNow };

SideFileOrigin origin_of(const std::string& text) {
    if (text.empty() || text.back() != '\n') return SideFileOrigin::Edited;
    const size_t line = text.rfind('\n', text.size() - 2);
    const size_t start = line == std::string::npos ? 0 : line + 1;
    const std::string last = text.substr(start);
    if (last.rfind(kLayoutMark, 0) != 0) return SideFileOrigin::Edited;
    const std::string body = text.substr(0, start);
    for (int version = 1; version <= kLayoutVersion; ++version) {
        if (last != kLayoutMark + std::to_string(version) + " " + checksum_text(body) + "\n")
            continue;
        return version == kLayoutVersion ? SideFileOrigin::LaidOutNow
                                         : SideFileOrigin::LaidOutBefore;
    }
    return SideFileOrigin::Edited;
}

}  // namespace

Positions node_positions(const LayoutNetwork& net, const std::filesystem::path& data_path,
                         std::vector<std::string>& warnings) {
    const std::filesystem::path side = side_file_path(data_path);
    const std::string what = "節点の位置のファイル " + side.string();
    std::error_code ec;
    Positions read;
    const bool exists = std::filesystem::exists(side, ec);
    bool lay_out = !exists;
    if (exists) {
        const std::string text = read_regular_file(side, what, kMaxDataFileBytes);
        read = parse_side_file(text, side.string());
        const SideFileOrigin origin = origin_of(text);
        const std::set<std::string> in_file = [&] {
            std::set<std::string> names;
            for (const auto& [name, p] : read) names.insert(name);
            return names;
        }();
        const bool same_nodes =
            in_file == std::set<std::string>(net.nodes.begin(), net.nodes.end());
        // A file the program laid out and nobody edited since follows the
        // network and the layout as they are now; an edited one is the user's.
        if (origin == SideFileOrigin::LaidOutBefore ||
            (origin == SideFileOrigin::LaidOutNow && !same_nodes)) {
            lay_out = true;
            warnings.push_back(side.string() +
                               " は自動配置のまま編集されていないので、配置し直しました");
        }
    }
    if (!lay_out) {
        // A network that grew since the file was made keeps the hand-placed
        // nodes; the new ones are placed beside their neighbours, with a word.
        std::vector<std::string> missing;
        for (const std::string& name : net.nodes)
            if (!read.count(name)) missing.push_back(name);
        if (!missing.empty()) {
            place_missing_nodes(net, read);
            warnings.push_back(
                side.string() + " に位置のない節点 " + name_list(missing) +
                " は隣の節点のそばに置きました (ファイルを消すとすべて配置し直します)");
        }
    } else {
        const Positions laid = automatic_layout(net);
        std::string text = side_file_text(net, laid);
        text += layout_mark(text);
        try {
            write_file_atomically(side, text, exists);
            read = parse_side_file(read_regular_file(side, what, kMaxDataFileBytes), side.string());
        } catch (const std::exception& e) {
            warnings.push_back(std::string("節点の位置を書けませんでした: ") + e.what());
            read = parse_side_file(text, side.string());
        }
    }
    Positions at;
    std::vector<std::string> extra;
    std::set<std::string> known(net.nodes.begin(), net.nodes.end());
    for (const auto& [name, p] : read) {
        if (known.count(name))
            at.emplace(name, p);
        else
            extra.push_back(name);
    }
    if (!extra.empty())
        warnings.push_back(side.string() + " の節点 " + name_list(extra) +
                           " は管網にありません (使いません)");
    return at;
}

}  // namespace pna::drawing
