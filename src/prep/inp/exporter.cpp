// Writing case 1 of a data file as an INP network: the source as a reservoir
// at its low water level, every other node a junction, every pipe of the
// records with its diameter, length and Hazen-Williams C.
#include "prep/inp/exporter.h"

#include <cctype>
#include <cmath>
#include <map>
#include <queue>
#include <set>
#include <sstream>

#include "model/project_rules.h"
#include "prep/check/quiet_read.h"
#include "prep/inp/inp.h"

namespace pna::prep {

namespace {

// INP labels hold no blanks or semicolons and at most 31 characters.
std::string inp_label(const std::string& name, std::set<std::string>& used) {
    // Each blank, semicolon or double quote becomes an underscore, so a name like "A 1" is written
    // as "A_1".
    std::string s;
    for (char c : name)
        s += (std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == '"') ? '_' : c;
    // A name that is empty, or held only characters that were replaced and so is now empty, is
    // written as "N".
    if (s.empty()) s = "N";
    if (s.size() > 31) s.resize(31);
    std::string out = s;
    // A label already taken gets "_2", "_3" and so on, with the base cut so the whole label stays
    // within 31 characters. For example, a taken 31-character label becomes its first 29
    // characters plus "_2".
    for (int k = 2; used.count(out); ++k) {
        std::string tail = "_" + std::to_string(k);
        out = s.substr(0, std::min(s.size(), 31 - tail.size())) + tail;
    }
    // The label is recorded in `used`, so later calls, including the PRV junctions made below,
    // never repeat it.
    used.insert(out);
    return out;
}

// C of a pipe as the coefficient assignment gives it: 110 for water supply;
// for agricultural projects the C of the pipe type named by number, else of the
// first type whose band holds the diameter, else of type 1; PVC of 175 mm and
// more gets 150.
double pipe_c(const Tables& d, float type_no, float diam_mm) {
    const int kind = d.control.project_kind;
    if (d.control.kind() != ProjectKind::Agricultural) return pipe_type_c(kind, d.catalogue, 0);
    const int types = d.control.pipe_type_count;
    const float m = metres_from_mm(diam_mm);
    // A pipe type named by number comes first, and 0 means no type was named. Next comes the type
    // whose band holds the diameter, taken in metres.
    int t = pipe_type_by_number(type_no, types);
    if (t == 0) t = pipe_type_for_diameter(d.catalogue, types, m);
    // When no type matches, the default C is used if types exist, and otherwise the C is 0.
    if (t == 0) return types > 0 ? default_pipe_c(kind, d.catalogue) : 0;
    if (is_large_agricultural_pvc(kind, d.catalogue.pipe_type_name(t), m)) return kLargePvcC;
    return pipe_type_c(kind, d.catalogue, t);
}

}  // namespace

Exported export_inp(const QuietRead& r, const PipeDiameters* calculated) {
    const Tables& d = r.run->tables;
    Exported ex;
    InpNetwork net;
    const int n = d.network.nodes();
    // A file with no nodes cannot give the reservoir, so the export is refused.
    if (n < 1) throw std::runtime_error("管網データに節点がありません");
    net.title = d.control.project_name;
    std::vector<std::string> comments = {
        "data file: " + d.data_path,
        "case 1: " + (d.control.case_count >= 1 ? d.control.case_name(1) : std::string())};
    if (calculated)
        comments.push_back(d.control.sizing_flag == 1 ? "diameters: as sized by the calculation"
                                                      : "diameters: as used by the calculation");

    std::set<std::string> used;
    std::map<std::string, std::string> label;  // node name -> INP label
    std::vector<std::string> labels(n + 1);
    // Only the first record of a node name gets a label. Later records with the same name keep an
    // empty entry in `labels`, so they add no second junction below.
    for (int i = 1; i <= n; ++i) {
        if (label.count(d.network.link_node(i))) continue;
        labels[i] = inp_label(d.network.link_node(i), used);
        label[d.network.link_node(i)] = labels[i];
        if (labels[i] != d.network.link_node(i))
            comments.push_back("node " + d.network.link_node(i) + " is " + labels[i]);
    }

    // Demands of case 1, L/s.
    std::vector<double> demand(n + 1, 0);
    // In flow mode 1, the node flows of case 1 are taken as they are written.
    if (d.control.flow_mode == 1) {
        for (int i = 1; i <= n; ++i) demand[i] = d.network.node_case_flow(i, 1);
    } else if (d.control.kind() == ProjectKind::Agricultural) {
        for (int i = 1; i <= n; ++i) {
            const int soil = ix(d.network.node_soil(i));
            if (soil >= 1 && soil <= d.params.soil_count && d.params.sprinkling_factor != 0)
                demand[i] = depth_flow_lps(d.params.ordinary_depth(soil), d.network.node_present(i),
                                           d.params.sprinkling_factor);
            if (d.control.misc_kind_count != 0)
                demand[i] += misc_supply_flow(d.network.node_misc(i)) * 1000;
            // A secondary source node replaces whatever demand it has gathered with the negative
            // of its case-1 secondary flow.
            for (int k = 1; k <= d.params.secondary_count; ++k)
                if (d.params.secondary_node(k) == d.network.link_node(i))
                    demand[i] = -d.params.secondary_flow(k, 1);
        }
    } else {
        // Average day: population times unit supply plus miscellaneous supply.
        for (int i = 1; i <= n; ++i)
            demand[i] =
                ((static_cast<double>(d.network.node_present(i)) + d.network.node_future(i)) *
                     d.params.unit_supply / 1000.0 +
                 d.network.node_misc(i)) /
                86.4;
        // For example, present plus future population 864 with unit supply 250 and no
        // miscellaneous supply gives 864 × 250 / 1000 = 216, and 216 / 86.4 = 2.5 L/s.
        ex.not_exported.push_back(
            "時間最大係数 (区間ごとに掛かる係数): 需要は一日平均 (人口 × 一人一日給水量 + 雑給水) "
            "です");
    }
    // The source is written as a reservoir, so its demand is dropped and noted.
    if (demand[1] != 0)
        ex.not_exported.push_back("水源 " + d.network.link_node(1) +
                                  " の需要 (水源は RESERVOIR として書きました)");

    // Record 1 is the source. Its head is the low water level.
    net.reservoirs.push_back({labels[1], d.control.low_water_level});
    for (int i = 2; i <= n; ++i)
        if (!labels[i].empty())
            net.junctions.push_back({labels[i], d.network.node_gh(i), demand[i], 0});

    // Pipes in record and slot order.
    std::map<std::string, int> arriving;  // node name -> pipes arriving
    // This first pass counts the pipes arriving at each node. Only a node with exactly one
    // arriving pipe can later take a PRV.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= std::min(d.network.out_count(i), 3); ++j)
            if (d.network.link_diam(i, j) > 0 && label.count(d.network.link_succ(i, j)))
                arriving[d.network.link_succ(i, j)] += 1;
    std::map<std::string, size_t> pipe_into;  // node name -> its one arriving pipe
    int pipe_no = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= std::min(d.network.out_count(i), 3); ++j) {
            const std::string& s = d.network.link_succ(i, j);
            if (s.empty() || d.network.link_diam(i, j) <= 0) continue;
            if (!label.count(s)) {
                ex.not_exported.push_back("管路 " + d.network.link_node(i) + "-" + s +
                                          " (後続点が節点にありません)");
                continue;
            }
            double diam = d.network.link_diam(i, j);
            // Calculated diameters are looked up by record and slot.
            const auto ran =
                calculated ? calculated->find({i, j}) : PipeDiameters::const_iterator{};
            if (calculated && ran != calculated->end()) {
                diam = ran->second;
            } else if (diam == 1) {
                if (d.control.sizing_flag == 1 && d.catalogue.prov_diam(1) > 0) {
                    diam = d.catalogue.prov_diam(1);
                    ex.not_exported.push_back(
                        "管路 " + d.network.link_node(i) + "-" + s + " の口径決定 (仮口径 " +
                        plain_text(d.catalogue.prov_diam(1)) + " mm で書きました)");
                } else {
                    ex.not_exported.push_back("管路 " + d.network.link_node(i) + "-" + s +
                                              " (口径が決まっていません)");
                    continue;
                }
            }
            InpPipe p;
            // IDs P1, P2 and so on count only the pipes actually written.
            p.id = "P" + std::to_string(++pipe_no);
            p.from = label[d.network.link_node(i)];
            p.to = label[s];
            p.length = d.network.link_length(i, j);
            p.diameter = diam;
            // C is chosen from the diameter that is written, which may be the calculated or
            // provisional one.
            p.roughness = pipe_c(d, d.network.link_type(i, j), static_cast<float>(diam));
            if (d.control.kind() != ProjectKind::Agricultural && diam <= 55)
                ex.not_exported.push_back(
                    "管路 " + d.network.link_node(i) + "-" + s +
                    " の損失水頭式 (55 mm 以下はウェストン公式、INP では H-W で書きました)");
            // The index is taken before the push, so it is the pipe's place in `net.pipes`.
            if (arriving[s] == 1) pipe_into[s] = net.pipes.size();
            net.pipes.push_back(p);
        }

    // Reducing valves become PRVs on the one pipe arriving at their node;
    // booster pumps that hold a grade have no INP equivalent.
    std::vector<std::string> valves;
    for (int k = 1; k <= d.control.adjust_count; ++k) {
        const std::string& node = d.devices.adjust_node(k);
        const float head = d.devices.adjust_head(k);
        int at = 0;
        // The search starts at node 2, so a device on the source never matches.
        for (int i = 2; i <= n && at == 0; ++i)
            if (d.network.link_node(i) == node) at = i;
        // A negative head is a reducing-valve grade. The PRV setting is the grade above ground
        // height: head −50 at ground height 30 gives a setting of 20.
        if (head < 0 && at != 0 && pipe_into.count(node) && -head - d.network.node_gh(at) > 0) {
            // The arriving pipe now ends at a new zero-demand junction at the node's height. The
            // valve joins that junction to the node.
            InpPipe& p = net.pipes[pipe_into[node]];
            const std::string mid = inp_label(labels[at] + "_PRV", used);
            net.junctions.push_back({mid, d.network.node_gh(at), 0, 0});
            p.to = mid;
            // The valve line holds, separated by tabs, the ID, the from and to nodes, the
            // diameter, the type PRV, the setting and a minor loss of 0.
            valves.push_back("V" + std::to_string(valves.size() + 1) + '\t' + mid + '\t' +
                             labels[at] + '\t' + plain_text(static_cast<float>(p.diameter)) +
                             "\tPRV\t" +
                             plain_text(static_cast<float>(-head - d.network.node_gh(at))) + "\t0");
            comments.push_back("reducing valve at " + node + ": PRV, grade " + plain_text(-head) +
                               " m");
        } else {
            // Every other device is only listed: a positive head as a booster pump, anything else
            // as a reducing valve.
            ex.not_exported.push_back(std::string(head > 0 ? "ブースタポンプ" : "減圧弁") +
                                      " (節点 " + node + ", 設定 " + plain_text(head) + " m)");
        }
    }

    // A drawing for the solver's window: nodes in rows by their pipe distance
    // from the source.
    std::map<std::string, std::vector<std::string>> adj;
    for (const auto& p : net.pipes) {
        adj[p.from].push_back(p.to);
        adj[p.to].push_back(p.from);
    }
    for (const auto& v : valves) {
        // The first three fields of a valve line are its ID and its two ends. Labels hold no
        // blanks, so reading by whitespace splits these fields.
        std::istringstream s(v);
        std::string id, a, b;
        s >> id >> a >> b;
        adj[a].push_back(b);
        adj[b].push_back(a);
    }
    std::map<std::string, int> depth;
    std::map<int, int> row_count;
    std::queue<std::string> q;
    // A breadth-first walk from the reservoir gives each node its depth. A node is drawn at x =
    // 100 × its place in its row and y = −100 × depth, so the second node at depth 2 sits at (100,
    // −200). Nodes the walk never reaches get no coordinates.
    q.push(labels[1]);
    depth[labels[1]] = 0;
    while (!q.empty()) {
        std::string v = q.front();
        q.pop();
        net.coordinates.emplace_back(v, 100.0 * row_count[depth[v]]++, -100.0 * depth[v]);
        for (const auto& w : adj[v])
            if (!depth.count(w)) {
                depth[w] = depth[v] + 1;
                q.push(w);
            }
    }
    ex.inp_text = write_inp(net, comments, valves);
    return ex;
}

}  // namespace pna::prep
