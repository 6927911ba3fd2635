#include "drawing/layout.h"

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/boyer_myrvold_planar_test.hpp>
#include <boost/graph/chrobak_payne_drawing.hpp>
#include <boost/graph/circle_layout.hpp>
#include <boost/graph/connected_components.hpp>
#include <boost/graph/kamada_kawai_spring_layout.hpp>
#include <boost/graph/make_biconnected_planar.hpp>
#include <boost/graph/make_maximal_planar.hpp>
#include <boost/graph/planar_canonical_ordering.hpp>
#include <boost/graph/topology.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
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

double round_mm(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;  // no "-0.000" in the side file
}

int crossings_of(const std::vector<std::pair<int, int>>& edges, const Coords& at);

// Boost's tolerance test with a bound on the number of steps: on some
// networks (a hub inside a ring) the spring layout swings between two states
// and would not stop on the tolerance alone.
class BoundedTolerance {
  public:
    explicit BoundedTolerance(long limit) : calls_(std::make_shared<long>(0)), limit_(limit) {}
    template <typename Graph>
    bool operator()(double delta, typename boost::graph_traits<Graph>::vertex_descriptor v,
                    const Graph& g, bool global) {
        if (++*calls_ > limit_) return true;
        return tolerance_(delta, v, g, global);
    }

  private:
    boost::layout_tolerance<double> tolerance_{1e-4};
    std::shared_ptr<long> calls_;
    long limit_;
};

// Kamada-Kawai from the given start, edge lengths in metres.
Coords spring_layout(const Part& part, const Coords& start) {
    using Topology = boost::square_topology<>;
    using Graph =
        boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                              boost::property<boost::edge_weight_t, double>>;
    const int n = static_cast<int>(part.nodes.size());
    Graph g(n);
    for (size_t e = 0; e < part.edges.size(); ++e)
        boost::add_edge(part.edges[e].first, part.edges[e].second, part.lengths[e], g);
    std::vector<Topology::point_type> pos(n);
    for (int v = 0; v < n; ++v) {
        pos[v][0] = start[v].x;
        pos[v][1] = start[v].y;
    }
    auto map = boost::make_iterator_property_map(pos.begin(), boost::get(boost::vertex_index, g));
    Topology topology;
    const bool laid = boost::kamada_kawai_spring_layout(g, map, boost::get(boost::edge_weight, g),
                                                        topology, boost::edge_length(1.0),
                                                        BoundedTolerance(20000L + 2000L * n));
    Coords out(n);
    for (int v = 0; v < n; ++v) out[v] = {pos[v][0], pos[v][1]};
    for (const Point& p : out)
        if (!laid || !std::isfinite(p.x) || !std::isfinite(p.y)) return start;
    return out;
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

// The layout of one connected part, in metres, its lower left corner at 0,0.
Coords lay_out_part(const Part& part, double mean_length) {
    const int n = static_cast<int>(part.nodes.size());
    Coords best;
    if (n == 1) {
        best.assign(1, Point{});
    } else {
        Coords circle(n);
        const double radius = mean_length * n / (2 * std::numbers::pi);
        for (int v = 0; v < n; ++v) {
            const double a = 2 * std::numbers::pi * v / n;
            circle[v] = {radius * std::cos(a), radius * std::sin(a)};
        }
        best = spring_layout(part, circle);
        if (crossings_of(part.edges, best) > 0) {
            if (std::optional<Coords> planar = planar_drawing(part)) {
                const double drawn = mean_drawn_length(part, *planar);
                if (drawn > 0) scale_to(*planar, mean_length / drawn);
                Coords relaxed = spring_layout(part, *planar);
                best = crossings_of(part.edges, relaxed) == 0 ? relaxed : *planar;
            }
        }
        const double drawn = mean_drawn_length(part, best);
        if (drawn > 0) scale_to(best, mean_length / drawn);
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

}  // namespace

Positions node_positions(const LayoutNetwork& net, const std::filesystem::path& data_path,
                         std::vector<std::string>& warnings) {
    const std::filesystem::path side = side_file_path(data_path);
    const std::string what = "節点の位置のファイル " + side.string();
    std::error_code ec;
    Positions read;
    if (std::filesystem::exists(side, ec)) {
        read = parse_side_file(read_regular_file(side, what, kMaxDataFileBytes), side.string());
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
        const std::string text = side_file_text(net, laid);
        try {
            write_file_atomically(side, text, false);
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
