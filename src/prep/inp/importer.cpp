// Building a data file from an INP network of junctions, pipes and one
// reservoir: the reservoir becomes the source, the pipes are oriented outward
// from it so that every node's counts have an accumulation rule, the records
// follow the flow outward, and the loop list is the set of faces of a planar
// embedding, all run the same way round, with open routes for the tree parts.
#include "prep/inp/importer.h"

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/boyer_myrvold_planar_test.hpp>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "io/text.h"
#include "model/hydraulics.h"
#include "model/project_file.h"
#include "model/project_rules.h"
#include "prep/check/checker.h"
#include "prep/inp/inp.h"

namespace pna::prep {

namespace {

using Rotation = std::vector<std::vector<int>>;  // neighbours of each vertex in cyclic order

struct Graph {
    int n = 0;
    std::vector<std::pair<int, int>> edges;             // vertex pairs
    std::vector<std::vector<std::pair<int, int>>> adj;  // (neighbour, edge)
};

// Blocks (biconnected components) as lists of edges.
std::vector<std::vector<int>> blocks_of(const Graph& g) {
    std::vector<int> disc(g.n, 0), low(g.n, 0), stack;
    std::vector<std::vector<int>> out;
    int t = 0;
    std::function<void(int, int)> dfs = [&](int u, int pe) {
        disc[u] = low[u] = ++t;
        for (auto [v, e] : g.adj[u]) {
            if (e == pe) continue;
            if (!disc[v]) {
                stack.push_back(e);
                dfs(v, e);
                low[u] = std::min(low[u], low[v]);
                if (low[v] >= disc[u]) {
                    std::vector<int> b;
                    int x;
                    do {
                        x = stack.back();
                        stack.pop_back();
                        b.push_back(x);
                    } while (x != e);
                    out.push_back(b);
                }
            } else if (disc[v] < disc[u]) {
                stack.push_back(e);
                low[u] = std::min(low[u], disc[v]);
            }
        }
    };
    for (int v = 0; v < g.n; ++v)
        if (!disc[v]) dfs(v, -1);
    return out;
}

// Faces of a rotation system: each dart (u, v) continues with (v, w), w the
// neighbour after u in the rotation of v.
std::vector<std::vector<int>> faces_of(const std::vector<int>& verts, const Rotation& rot) {
    std::set<std::pair<int, int>> used;
    std::vector<std::vector<int>> faces;
    for (int u : verts)
        for (int v : rot[u]) {
            if (used.count({u, v})) continue;
            std::vector<int> face;
            int a = u, b = v;
            while (!used.count({a, b})) {
                used.insert({a, b});
                face.push_back(a);
                const auto& r = rot[b];
                const size_t pos = std::find(r.begin(), r.end(), a) - r.begin();
                const int c = r[(pos + 1) % r.size()];
                a = b;
                b = c;
            }
            faces.push_back(face);
        }
    return faces;
}

// The rotation of a block from a planarity test.
bool computed_rotation(const std::vector<int>& verts,
                       const std::vector<std::pair<int, int>>& bedges, Rotation& rot) {
    using namespace boost;
    using G = adjacency_list<vecS, vecS, undirectedS, property<vertex_index_t, int>,
                             property<edge_index_t, int>>;
    std::map<int, int> local;
    for (size_t i = 0; i < verts.size(); ++i) local[verts[i]] = static_cast<int>(i);
    G g(verts.size());
    for (auto [a, b] : bedges) add_edge(local[a], local[b], g);
    auto e_index = get(edge_index, g);
    int count = 0;
    graph_traits<G>::edge_iterator ei, ei_end;
    for (tie(ei, ei_end) = edges(g); ei != ei_end; ++ei) put(e_index, *ei, count++);
    using Storage = std::vector<std::vector<graph_traits<G>::edge_descriptor>>;
    Storage storage(num_vertices(g));
    auto emb = make_iterator_property_map(storage.begin(), get(vertex_index, g));
    if (!boyer_myrvold_planarity_test(boyer_myrvold_params::graph = g,
                                      boyer_myrvold_params::embedding = emb))
        return false;
    for (size_t i = 0; i < verts.size(); ++i) {
        rot[verts[i]].clear();
        for (auto e : storage[i]) {
            const int s = static_cast<int>(source(e, g)), t = static_cast<int>(target(e, g));
            rot[verts[i]].push_back(verts[static_cast<size_t>(s) == i ? t : s]);
        }
    }
    return true;
}

std::string fmt(double v) {
    std::ostringstream s;
    s.precision(7);
    s << v;
    return s.str();
}

// The cost stage finds a pipe's price by its diameter taken to metres and back
// in 32-bit floats: a diameter text that survives that trip.
std::string diameter_text(double mm) {
    auto survives = [](const std::string& t) {
        const float f = std::stof(t);
        return metres_from_mm(f) * 1000.0f == f;
    };
    const double base = std::round(mm * 10) / 10;
    for (int k = 0; k <= 5; ++k)
        for (int sgn : {1, -1}) {
            std::string t = fmt(base + sgn * k * 0.1);
            if (survives(t)) return t;
        }
    return fmt(base);
}

// A number as the file gives it, with the text it is written as.
WrittenReal as_written(double v) {
    return {static_cast<float>(v), fmt(v)};
}

// A text as one field: without double quotes (the reader takes a quote as
// the start of a quoted field), quoted when it holds a comma.
std::string as_field(const std::string& s) {
    std::string t;
    for (char c : s)
        if (c != '"') t += c;
    return t.find(',') == std::string::npos ? t : "\"" + t + "\"";
}

void warn_of_kind(Imported& im, const std::string& kind, std::string text) {
    im.warning_kinds.resize(im.warnings.size());
    im.warnings.push_back(std::move(text));
    im.warning_kinds.push_back(kind);
}

// A value of a pipe that no data file pipe can take, named with the INP pipe's
// ID and the value; empty when the pipe can be written.
std::string pipe_value_refusal(const InpPipe& p) {
    const std::string pipe = "管路 " + p.id + " の";
    if (!(p.diameter > 0)) return pipe + "口径 " + fmt(p.diameter) + " mm は正の値ではありません";
    if (!is_placeholder_diameter(p.diameter) && p.diameter < 13)
        return pipe + "口径 " + fmt(p.diameter) +
               " mm は 13 mm より小さく、損失水頭が極端に大きくなります"
               " (口径を計算で決める管路なら 1 mm 以下の仮の値にしてください)";
    if (!(p.length > 0)) return pipe + "延長 " + fmt(p.length) + " m は正の値ではありません";
    if (!(p.roughness > 0)) return pipe + "粗度 C " + fmt(p.roughness) + " は正の値ではありません";
    return std::string();
}

// One row of the price table; with sizing also the band of sized diameters
// that become its diameter.
struct SizeRow {
    std::string diam;
    double band_min = 0, band_max = 0;  // mm; an empty band when both are 0
};

// The rows of the price table: every diameter written, and with sizing the
// nominal sizes, each taking the sized diameters from the nominal size below
// it up to (not with) its own; a written diameter that is no nominal size
// gets an empty band.
std::vector<SizeRow> size_rows(const std::vector<std::string>& written,
                               const SizingChoice* sizing) {
    std::map<double, SizeRow> rows;
    for (const std::string& t : written) rows[std::stod(t)].diam = t;
    if (sizing) {
        double below = 0;
        for (double mm : sizing->sizes_mm) {
            SizeRow& r = rows[std::stod(diameter_text(mm))];
            r.diam = diameter_text(mm);
            r.band_min = below;
            r.band_max = std::stod(r.diam);
            below = r.band_max;
        }
    }
    std::vector<SizeRow> out;
    for (auto& [mm, r] : rows) out.push_back(r);
    return out;
}

void check_sizing_choice(const SizingChoice& s) {
    auto bad = [](const std::string& why) {
        throw std::runtime_error("口径決定の指定が正しくありません: " + why);
    };
    if (s.sizes_mm.empty()) bad("口径表が空です");
    for (size_t k = 0; k < s.sizes_mm.size(); ++k) {
        if (!(s.sizes_mm[k] >= 13) || !(s.sizes_mm[k] <= 1e5))
            bad("口径表の口径 " + fmt(s.sizes_mm[k]) +
                " mm は 13 mm から 100000 mm の間にありません");
        if (k > 0 && !(s.sizes_mm[k] > s.sizes_mm[k - 1]))
            bad("口径表は小さい順に、同じ口径を 2 度書かずに並べます (" + fmt(s.sizes_mm[k]) +
                " mm)");
    }
    if (!(s.provisional_mm >= 13) || !(s.provisional_mm <= 1e5))
        bad("仮口径 " + fmt(s.provisional_mm) + " mm は 13 mm から 100000 mm の間にありません");
    if (!(s.gradient_permille > 0) || !(s.gradient_permille <= 1000))
        bad("仮動水勾配 " + fmt(s.gradient_permille) + " ‰ は 0 より大きく 1000 以下の値です");
}

// The four sizing lists after the price table: the bands, then the
// provisional diameter and gradient of the one case.
void set_sizing_lists(Project& pr, const std::vector<SizeRow>& rows, const SizingChoice& s) {
    for (const SizeRow& r : rows) {
        pr.band_min.push_back(as_written(r.band_min));
        pr.band_max.push_back(as_written(r.band_max));
    }
    pr.prov_diam = {as_written(s.provisional_mm)};
    pr.prov_gradient = {as_written(s.gradient_permille)};
}

std::string sizing_note(int pipes, const SizingChoice& s) {
    std::string sizes;
    // As written to the file: a size whose metres-and-back trip in 32-bit
    // floats the cost statement could not match is written 0.1 mm off.
    for (size_t k = 0; k < s.sizes_mm.size(); ++k)
        sizes += (k ? ", " : "") + diameter_text(s.sizes_mm[k]);
    return "口径が仮の値の管路 " + std::to_string(pipes) +
           " 本は計算で口径を決めます (口径 1 mm と書きました): 仮口径 " + fmt(s.provisional_mm) +
           " mm、仮動水勾配 " + fmt(s.gradient_permille) + " ‰、口径表 " + sizes +
           " mm。計算した口径は口径表でそれより大きい最小の口径になります (口径表の最大を超える口径"
           "は計算値のまま)。--sizes、--provisional-diameter、--gradient で変えられます";
}

// A problem of the file made, told with the INP IDs of the pipes it names
// ("管路 A-B" is the pipe between nodes A and B), since the file is not written.
std::string with_pipe_ids(const std::string& text, const std::vector<std::pair<int, int>>& edges,
                          const std::vector<std::string>& name,
                          const std::vector<const InpPipe*>& pipe_of_edge) {
    std::string ids;
    for (size_t e = 0; e < edges.size(); ++e) {
        const std::string& a = name[edges[e].first];
        const std::string& b = name[edges[e].second];
        if (text.find("管路 " + a + "-" + b + " ") != std::string::npos ||
            text.find("管路 " + b + "-" + a + " ") != std::string::npos)
            ids += (ids.empty() ? "" : ", ") + pipe_of_edge[e]->id;
    }
    return text + (ids.empty() ? "" : " (INP の管路 " + ids + ")");
}

}  // namespace

bool is_placeholder_diameter(double mm) {
    return mm > 0 && mm <= 1;
}

std::vector<std::string> warning_lines(const Imported& im, bool every_warning) {
    auto kind_of = [&](size_t i) {
        return i < im.warning_kinds.size() ? im.warning_kinds[i] : std::string();
    };
    std::map<std::string, int> count;
    for (size_t i = 0; i < im.warnings.size(); ++i)
        if (!kind_of(i).empty()) ++count[kind_of(i)];
    std::vector<std::string> out;
    std::set<std::string> told;
    for (size_t i = 0; i < im.warnings.size(); ++i) {
        const std::string kind = kind_of(i);
        if (every_warning || kind.empty() || count[kind] == 1) {
            out.push_back(im.warnings[i]);
        } else if (told.insert(kind).second) {
            out.push_back(kind + "が " + std::to_string(count[kind]) +
                          " 本あります (--verbose で一覧)");
        }
    }
    return out;
}

namespace {

// The steps of making a data file from an INP network, in order; each step
// refuses what a data file cannot hold, naming it.
class InpImport {
  public:
    InpImport(const InpNetwork& net, bool agricultural, const SizingChoice& sizing)
        : net(net), agricultural(agricultural), sizing(sizing) {}

    Imported run() {
        refuse_unsupported_parts();
        add_nodes();
        add_pipes();
        check_reach_demand_and_degrees();
        orient();
        find_faces();
        order_loops();
        choose_diameters_and_types();
        im_.data_text = write_project_file(project());
        check_written();
        return std::move(im_);
    }

  private:
    [[noreturn]] static void refuse(const std::string& why) {
        throw std::runtime_error("この INP 網はデータファイルにできません: " + why);
    }

    // Pumps, valves, tanks and more than one reservoir have no place in a data file.
    void refuse_unsupported_parts() {
        auto list = [](const std::vector<std::string>& ids) {
            std::string s;
            for (size_t i = 0; i < ids.size() && i < 5; ++i) s += (i ? ", " : "") + ids[i];
            return ids.size() > 5 ? s + " ..." : s;
        };
        if (!net.pumps.empty()) refuse("ポンプがあります (" + list(net.pumps) + ")");
        if (!net.valves.empty()) refuse("弁があります (" + list(net.valves) + ")");
        if (!net.tanks.empty()) refuse("水槽 (TANK) があります (" + list(net.tanks) + ")");
        if (net.reservoirs.size() != 1)
            refuse("水源 (RESERVOIR) は一つでなければなりません (" +
                   std::to_string(net.reservoirs.size()) + " あります)");
    }

    void add_node(const std::string& id, double e, double q) {
        if (index.count(id)) refuse("節点 " + id + " が 2 度あります");
        if (id == "E") refuse("節点名 E はデータファイルでは一覧の終わりの印です");
        if (id.find_first_of(",\"") != std::string::npos)
            refuse("節点名 " + id + " にコンマか引用符があります");
        if (cp932_to_utf8(utf8_to_cp932(id)) != id)
            refuse("節点名 " + id + " にシフト JIS で書けない文字があります");
        index[id] = static_cast<int>(name.size());
        name.push_back(id);
        elev.push_back(e);
        demand.push_back(q);
    }

    void add_nodes() {
        // Vertex 0 is the reservoir.
        add_node(net.reservoirs[0].first, net.reservoirs[0].second, 0);
        for (const auto& j : net.junctions) add_node(j.id, j.elevation, j.demand);
        g.n = static_cast<int>(name.size());
        if (g.n > 399)
            refuse("節点が " + std::to_string(g.n) + " あります (データファイルは 399 節点まで)");
        g.adj.resize(g.n);
    }

    void add_pipes() {
        std::set<std::pair<int, int>> pairs;
        for (const auto& p : net.pipes) {
            if (!index.count(p.from) || !index.count(p.to))
                refuse("管路 " + p.id + " の節点 " + (index.count(p.from) ? p.to : p.from) +
                       " は接合点でも水源でもありません");
            if (p.status == "CLOSED") refuse("管路 " + p.id + " が閉じています");
            if (p.status == "CV") refuse("管路 " + p.id + " に逆止弁があります");
            if (const std::string why = pipe_value_refusal(p); !why.empty()) refuse(why);
            const int a = index[p.from], b = index[p.to];
            if (a == b) refuse("管路 " + p.id + " の両端が同じ節点です");
            if (!pairs.insert(std::minmax(a, b)).second)
                refuse("節点 " + p.from + " と " + p.to + " の間に並列の管路があります (" + p.id +
                       ")");
            g.adj[a].push_back({b, static_cast<int>(g.edges.size())});
            g.adj[b].push_back({a, static_cast<int>(g.edges.size())});
            g.edges.push_back({a, b});
            pipe_of_edge.push_back(&p);
            if (p.minor_loss != 0)
                warn_of_kind(im_, "局部損失係数を使わない管路",
                             "管路 " + p.id + " の局部損失係数は使いません");
        }
        for (const auto& note : net.notes) im_.warnings.push_back(note);
        if (net.pipes.empty()) refuse("管路がありません");
    }

    void check_reach_demand_and_degrees() {
        // Every node must hang on the source.
        {
            std::vector<int> seen(g.n, 0), st{0};
            seen[0] = 1;
            while (!st.empty()) {
                int v = st.back();
                st.pop_back();
                for (auto [w, e] : g.adj[v])
                    if (!seen[w]) seen[w] = 1, st.push_back(w);
            }
            for (int v = 0; v < g.n; ++v)
                if (!seen[v]) refuse("接合点 " + name[v] + " は水源につながっていません");
        }
        // The calculation carries the demands to the source only while they add
        // up to more than the 0.1 L/s it starts the source with (and 0.01 L/s
        // allowance); below that every flow stays 0.
        {
            double total = 0;
            bool any = false;
            for (double q : demand) total += q, any |= q != 0;
            if (any && static_cast<float>(total / 1000.0 - 1e-5) <= 1e-4f)
                im_.warnings.push_back(
                    "需要の合計 " + fmt(total) +
                    " L/s が 0.11 L/s 以下なので、計算ではすべての管路の流量が 0 になります");
        }
        if (g.adj[0].size() > 3) refuse("水源 " + name[0] + " から出る管路が 3 本を超えます");
        for (int v = 1; v < g.n; ++v)
            if (g.adj[v].size() > 4)
                refuse("接合点 " + name[v] + " に管路が " + std::to_string(g.adj[v].size()) +
                       " 本あります。入る管路と出る管路の数の組合せで流量を積み上げられるのは 4 "
                       "本までです");
    }

    void ranks() {
        for (int k = 0; k < g.n; ++k) rank[order[k]] = k;
    }

    void orient() {
        // Orientation: pipes run from the earlier node to the later one of an
        // order that starts at the source and in which every node follows one of
        // its neighbours (breadth first). A node whose four neighbours all come
        // before it would have four arriving pipes: it moves up to just after its
        // first neighbour, and the orientation is tried again.
        {
            std::vector<int> seen(g.n, 0);
            order.push_back(0);
            seen[0] = 1;
            for (size_t k = 0; k < order.size(); ++k) {
                auto nb = g.adj[order[k]];
                std::sort(nb.begin(), nb.end());
                for (auto [w, e] : nb)
                    if (!seen[w]) seen[w] = 1, order.push_back(w);
            }
        }
        rank.assign(g.n, 0);
        ranks();
        for (int attempt = 0;; ++attempt) {
            int bad = -1;
            for (int v = 1; v < g.n && bad < 0; ++v) {
                int in = 0;
                for (auto [w, e] : g.adj[v]) in += rank[w] < rank[v];
                if (in > 3) bad = v;
            }
            if (bad < 0) break;
            if (attempt > 4 * g.n)
                refuse("接合点 " + name[bad] + " に入る管路が 3 本を超えない向きが見つかりません");
            int first = bad;
            for (auto [w, e] : g.adj[bad])
                if (first == bad || rank[w] < rank[first]) first = w;
            order.erase(order.begin() + rank[bad]);
            order.insert(order.begin() + rank[first] + 1, bad);
            ranks();
        }
    }

    void find_faces() {
        // Loops: the faces of each block of the network; bridges become routes.
        std::map<std::string, std::pair<double, double>> xy;
        for (const auto& [id, x, y] : net.coordinates) xy[id] = {x, y};
        Rotation rot(g.n);
        for (const auto& block : blocks_of(g)) {
            if (block.size() == 1) {
                bridges.push_back(block[0]);
                continue;
            }
            std::set<int> vs;
            std::vector<std::pair<int, int>> bedges;
            for (int e : block) {
                vs.insert(g.edges[e].first);
                vs.insert(g.edges[e].second);
                bedges.push_back(g.edges[e]);
            }
            std::vector<int> verts(vs.begin(), vs.end());
            const int V = static_cast<int>(verts.size()), E = static_cast<int>(bedges.size());
            bool drawn = std::all_of(verts.begin(), verts.end(),
                                     [&](int v) { return xy.count(name[v]) > 0; });
            std::vector<std::vector<int>> bf;
            int outer = -1;
            if (drawn) {
                for (int v : verts) rot[v].clear();
                for (auto [a, b] : bedges) {
                    rot[a].push_back(b);
                    rot[b].push_back(a);
                }
                for (int v : verts) {
                    const auto centre = xy[name[v]];
                    const double x0 = centre.first, y0 = centre.second;
                    std::sort(rot[v].begin(), rot[v].end(), [&](int a, int b) {
                        auto [xa, ya] = xy[name[a]];
                        auto [xb, yb] = xy[name[b]];
                        return std::atan2(ya - y0, xa - x0) < std::atan2(yb - y0, xb - x0);
                    });
                }
                bf = faces_of(verts, rot);
                // A straight-line drawing without crossings has E - V + 2 faces,
                // the outer one the largest.
                if (static_cast<int>(bf.size()) == E - V + 2) {
                    double best = -1;
                    for (size_t k = 0; k < bf.size(); ++k) {
                        double area = 0;
                        for (size_t i = 0; i < bf[k].size(); ++i) {
                            auto [x1, y1] = xy[name[bf[k][i]]];
                            auto [x2, y2] = xy[name[bf[k][(i + 1) % bf[k].size()]]];
                            area += x1 * y2 - x2 * y1;
                        }
                        if (std::fabs(area) > best)
                            best = std::fabs(area), outer = static_cast<int>(k);
                    }
                } else {
                    drawn = false;
                    im_.warnings.push_back(
                        "座標では管路が交差しているので、管網は計算した平面配置から求めました");
                }
            }
            if (!drawn) {
                if (!computed_rotation(verts, bedges, rot))
                    refuse("管網が平面グラフではありません (管網を閉合管網に分けられません)");
                bf = faces_of(verts, rot);
                if (static_cast<int>(bf.size()) != E - V + 2)
                    refuse("平面配置の面を求められません");
                outer = 0;
                for (size_t k = 1; k < bf.size(); ++k)
                    if (bf[k].size() > bf[outer].size()) outer = static_cast<int>(k);
            }
            for (size_t k = 0; k < bf.size(); ++k)
                if (static_cast<int>(k) != outer) faces.push_back(bf[k]);
        }
    }

    void order_loops() {
        // The loop list: loop 1 leaves the source; every later loop or route
        // starts at a node that an earlier one reached.
        std::vector<char> closed;
        std::vector<char> reached(g.n, 0), face_done(faces.size(), 0),
            bridge_done(bridges.size(), 0);
        reached[0] = 1;
        for (size_t emitted = 0; emitted < faces.size() + bridges.size();) {
            bool progress = false;
            for (size_t k = 0; k < faces.size() && !progress; ++k) {
                if (face_done[k]) continue;
                int start = -1;
                for (size_t i = 0; i < faces[k].size(); ++i)
                    if (reached[faces[k][i]] &&
                        (start < 0 || rank[faces[k][i]] < rank[faces[k][start]]))
                        start = static_cast<int>(i);
                if (start < 0) continue;
                std::vector<int> loop(faces[k].begin() + start, faces[k].end());
                loop.insert(loop.end(), faces[k].begin(), faces[k].begin() + start);
                loop.push_back(loop.front());
                for (int v : loop) reached[v] = 1;
                loops.push_back(loop);
                closed.push_back(1);
                face_done[k] = 1;
                ++emitted;
                progress = true;
            }
            for (size_t k = 0; k < bridges.size() && !progress; ++k) {
                if (bridge_done[k]) continue;
                auto [a, b] = g.edges[bridges[k]];
                if (!reached[a] && !reached[b]) continue;
                if (!reached[a]) std::swap(a, b);
                std::vector<int> route{a, b};
                bridge_done[k] = 1;
                ++emitted;
                // Continue outward along bridges to nodes not reached yet.
                for (bool more = true; more;) {
                    more = false;
                    const int end = route.back();
                    for (size_t m = 0; m < bridges.size(); ++m) {
                        if (bridge_done[m]) continue;
                        auto [c, d] = g.edges[bridges[m]];
                        if (d == end) std::swap(c, d);
                        if (c != end || reached[d] || std::count(route.begin(), route.end(), d))
                            continue;
                        route.push_back(d);
                        bridge_done[m] = 1;
                        ++emitted;
                        more = true;
                        break;
                    }
                }
                for (int v : route) reached[v] = 1;
                loops.push_back(route);
                closed.push_back(0);
                progress = true;
            }
            if (!progress) refuse("水源から管網をたどれません");
        }
        size_t list_fields = 1;
        for (const auto& l : loops) list_fields += l.size() + 1;
        if (list_fields > 1000) refuse("管網リストが 1000 項目を超えます");
    }

    void choose_diameters_and_types() {
        // Pipe properties as the data file holds them.
        diam.assign(g.edges.size(), 0);
        cval.assign(g.edges.size(), 0);
        for (size_t e = 0; e < g.edges.size(); ++e) {
            const InpPipe& p = *pipe_of_edge[e];
            diam[e] = p.diameter;
            cval[e] = p.roughness;
            if (is_placeholder_diameter(p.diameter)) {
                // Written as 1 mm: the calculation sizes it.
                diam[e] = 1;
                ++to_size;
                warn_of_kind(im_, "口径が仮の値で、計算で口径を決める管路",
                             "管路 " + p.id + " の口径 " + fmt(p.diameter) +
                                 " mm は仮の値とみなし、計算で口径を決めます");
                if (!agricultural && p.roughness != kWaterSupplyC)
                    warn_of_kind(im_, "水道なので C 110 として口径を決める管路",
                                 "管路 " + p.id + " は C " + fmt(p.roughness) +
                                     " ですが、水道では C 110 として口径を決めます (C を保つには "
                                     "--agricultural)");
            } else if (!agricultural && p.roughness != kWaterSupplyC) {
                diam[e] =
                    hazen_williams_equivalent_diameter(p.diameter, p.roughness, kWaterSupplyC);
                if (std::stod(diameter_text(diam[e])) < 13)
                    refuse("管路 " + p.id + " の C " + fmt(p.roughness) + " の口径 " +
                           fmt(p.diameter) + " mm は、C 110 で同じ損失水頭になる口径 " +
                           diameter_text(diam[e]) + " mm が 13 mm より小さくなります");
                warn_of_kind(im_, "C 110 で同じ損失水頭になる口径に換えた管路",
                             "管路 " + p.id + ": C " + fmt(p.roughness) + " の口径 " +
                                 fmt(p.diameter) + " mm を、C 110 で同じ損失水頭になる口径 " +
                                 diameter_text(diam[e]) + " mm にしました");
            }
            // The diameter as the calculation will read it back from the text.
            if (diam[e] != 1 &&
                is_small_water_pipe(agricultural ? 2 : 1,
                                    metres_from_mm(std::stof(diameter_text(diam[e])))))
                warn_of_kind(im_, "口径 55 mm 以下で、水道ではウェストン公式で計算される管路",
                             "管路 " + p.id +
                                 " は口径 55 mm 以下なので、水道ではウェストン公式で計算されます");
            if (agricultural &&
                std::find(type_cs.begin(), type_cs.end(), p.roughness) == type_cs.end())
                type_cs.push_back(p.roughness);
        }
        std::sort(type_cs.begin(), type_cs.end());
        if (type_cs.size() > 10) refuse("C の値が 10 種類を超えます (管種は 10 種類まで)");
        types = agricultural ? static_cast<int>(type_cs.size()) : 0;
        std::vector<std::string> written;  // diameters of the pipes, the sizing mark left out
        for (size_t e = 0; e < g.edges.size(); ++e)
            if (diam[e] != 1) written.push_back(diameter_text(diam[e]));
        if (to_size > 0) check_sizing_choice(sizing);
        rows = size_rows(written, to_size > 0 ? &sizing : nullptr);
        // With sizing, no sized pipe goes below the smallest nominal size, and no
        // written pipe is raised by the calculation's smallest diameter.
        if (to_size > 0) {
            sizing_min = diameter_text(sizing.sizes_mm.front());
            min_diam = rows.front().diam;
            im_.sizing_note = sizing_note(to_size, sizing);
        }
    }

    // The project the file is written from.
    Project project() const {
        Project pr;
        const std::string title = net.title.empty() ? std::string("INP") : net.title;
        // The price table's header no longer says it: the prices are left at 0.
        pr.title = title + " (INP から作成; 単価は未設定)";
        pr.project_kind = agricultural ? 2 : 1;
        pr.flow_mode = 1;
        pr.diameter_mode = to_size > 0 ? 0 : 1;
        pr.sizing_min_diam = {0, sizing_min};
        pr.min_diam = {0, min_diam};
        pr.progress_detail = 0;
        pr.print_selection = 3;
        pr.statement_flag = 0;
        pr.check_flag = 0;
        pr.output_dest = 1;
        pr.closure_tol = {0.001f, "0.001"};
        pr.high_water_level = {static_cast<float>(elev[0]), fmt(elev[0])};
        pr.low_water_level = pr.high_water_level;
        pr.case_count = agricultural ? 0 : 1;
        pr.sprinkling_factor = 1;
        pr.pipe_water_flag = 0;
        pr.name = as_field(title);
        for (int t = 0; t < types; ++t) {
            pr.type_names.push_back("C" + fmt(type_cs[t]));
            pr.type_c.push_back(as_written(type_cs[t]));
            pr.type_dmin.push_back(as_written(0));
            pr.type_dmax.push_back(as_written(100000));
        }
        for (const SizeRow& r : rows) {
            std::vector<WrittenReal> row{{0, r.diam}};
            for (int t = 0; t <= types; ++t) row.push_back(0);
            pr.prices.push_back(std::move(row));
        }
        if (to_size > 0) set_sizing_lists(pr, rows, sizing);
        std::map<std::pair<int, int>, int> edge_of;
        for (size_t e = 0; e < g.edges.size(); ++e) {
            edge_of[g.edges[e]] = static_cast<int>(e);
            edge_of[{g.edges[e].second, g.edges[e].first}] = static_cast<int>(e);
        }
        for (int v : order) {
            std::vector<int> succ;
            int in = 0;
            for (auto [w, e] : g.adj[v]) {
                if (rank[w] > rank[v])
                    succ.push_back(w);
                else
                    ++in;
            }
            std::sort(succ.begin(), succ.end(), [&](int a, int b) { return rank[a] < rank[b]; });
            NetRecord rec;
            rec.node = name[v];
            for (size_t j = 0; j < succ.size(); ++j) {
                const int e = edge_of[{v, succ[j]}];
                rec.succ[j] = name[succ[j]];
                rec.diam[j] = {0, diameter_text(diam[e])};
                rec.length[j] = as_written(pipe_of_edge[e]->length);
                if (agricultural)
                    rec.type[j] =
                        1 + static_cast<int>(std::find(type_cs.begin(), type_cs.end(), cval[e]) -
                                             type_cs.begin());
            }
            rec.in_count = static_cast<float>(in);
            rec.out_count = static_cast<float>(succ.size());
            pr.records.push_back(std::move(rec));
        }
        for (const auto& l : loops) {
            pr.loops.emplace_back();
            for (int v : l) pr.loops.back().push_back(name[v]);
        }
        for (int v : order) {
            NodeData n;
            n.name = name[v];
            n.gh = as_written(elev[v]);
            n.case_flow = {as_written(demand[v])};
            pr.nodes.push_back(std::move(n));
        }
        return pr;
    }

    void check_written() const {
        // What is written must pass the checker.
        const auto problems = check_data_text(im_.data_text);
        if (!problems.empty())
            refuse(with_pipe_ids(problems[0].text, g.edges, name, pipe_of_edge) +
                   (problems.size() > 1 ? " (ほかに " + std::to_string(problems.size() - 1) + " 件)"
                                        : std::string()));
    }

    const InpNetwork& net;
    const bool agricultural;
    const SizingChoice& sizing;
    Imported im_;
    Graph g;  // vertex 0 is the reservoir
    std::vector<std::string> name;
    std::vector<double> elev, demand;  // m, L/s per vertex
    std::map<std::string, int> index;
    std::vector<const InpPipe*> pipe_of_edge;
    std::vector<int> order, rank;         // the vertices from the source outward, and their places
    std::vector<std::vector<int>> faces;  // the loops of the blocks
    std::vector<int> bridges;             // edges on no loop
    std::vector<std::vector<int>> loops;  // the loop list, loops and routes
    std::vector<double> diam, cval;       // per edge as written: mm (1 = to be sized), C
    std::vector<double> type_cs;          // the C of each pipe type (agricultural)
    int to_size = 0;                      // pipes whose diameter the calculation chooses
    int types = 0;
    std::vector<SizeRow> rows;  // of the price table
    std::string sizing_min = "0", min_diam = "0";
};

}  // namespace

Imported import_inp(const InpNetwork& net, bool agricultural, const SizingChoice& sizing) {
    return InpImport(net, agricultural, sizing).run();
}

}  // namespace pna::prep
