// Loop incidence: numbers the pipes of the network records, finds for every
// loop section the pipe it stands for and the direction in which the loop runs
// it, copies the pipe properties into the loop-section arrays and records the
// sections arriving at every node.
#include "solver/loop_incidence.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/location.h"
#include "model/project_rules.h"
#include "model/run.h"

namespace pna {

int slot_count(const Tables& d, float count, int node, const char* what) {
    if (!(count >= 1)) return 0;
    if (count >= 4) {
        std::string name =
            node >= 0 && node <= d.loops.node_name.hi() ? d.loops.node_name(node) : std::string();
        throw LocatedError(Location::of_node(node, name),
                           std::string(" の") + what + "の数 " + plain_text(count) +
                               " が 1 節点の管路数 3 を超えています");
    }
    return static_cast<int>(std::floor(count));
}

namespace {

// A pipe of the records: record b, successor slot c.
struct Slot {
    int rec = 0;
    int slot = 0;
};

using NamePair = std::pair<std::string, std::string>;

}  // namespace

// build_loop_incidence: loop incidence.
void build_loop_incidence(Run& run) {
    Tables& d = run.tables;
    const int N = d.network.nodes();
    const int L = d.loops.loop_count;
    const int S = d.loops.max_secs();

    // Section numbers. A pipe counts once for every pair of node-list
    // entries naming its two ends, so duplicated names skip numbers.
    std::unordered_map<std::string, int> name_uses;
    for (int i = 1; i <= N; ++i) ++name_uses[d.loops.node_name(i)];
    auto uses = [&](const std::string& name) {
        auto it = name_uses.find(name);
        return it == name_uses.end() ? 0 : it->second;
    };
    long long counter = 0;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= 3; ++j) {
            if (!(d.network.link_diam(i, j) > 0)) continue;
            const int a = uses(d.network.link_node(i));
            const int b = uses(d.network.link_succ(i, j));
            if (a == 0 || b == 0) continue;
            counter += static_cast<long long>(a) * b;
            d.loops.out_sec_no(i, j) = static_cast<float>(counter);
        }
    }

    // The last pipe (record, slot 1..3) joining each ordered pair of names; a
    // later pipe of the same pair wins, as in a scan of every record and slot.
    std::map<NamePair, int> last_pipe;  // pair -> scan index 4 * rec + slot
    for (int b = 1; b <= N; ++b)
        for (int c = 1; c <= 3; ++c)
            last_pipe[{d.network.link_node(b), d.network.link_succ(b, c)}] = 4 * b + c;
    auto find_pipe = [&](const std::string& from, const std::string& to) {
        auto it = last_pipe.find({from, to});
        return it == last_pipe.end() ? 0 : it->second;
    };

    // Directions and section numbers of the loop sections.
    for (int l = 1; l <= L; ++l) {
        const int n = d.loops.secs(l);
        for (int k = 1; k <= n; ++k) {
            const std::string& from = d.loops.loop_from(l, k);
            const std::string& to = d.loops.loop_to(l, k);
            const int against = find_pipe(to, from);  // sets direction 1
            const int along = find_pipe(from, to);    // sets direction 0
            // Within one slot the test for direction 0 comes second, so a
            // section from a node to itself ends with direction 0.
            if (against != 0 || along != 0) d.loops.loop_dir(l, k) = against > along ? 1.0f : 0.0f;
            const int pipe =
                d.loops.loop_dir(l, k) == 0 ? along : (d.loops.loop_dir(l, k) == 1 ? against : 0);
            if (pipe != 0) d.loops.loop_sec_no(l, k) = d.loops.out_sec_no(pipe / 4, pipe % 4);
        }
    }

    // Arriving sections, in the order of the records they come from.
    std::unordered_map<std::string, std::vector<Slot>> arriving;
    for (int b = 1; b <= N; ++b) {
        const int outs = slot_count(d, d.network.link_out_count(b), b, "出る管路");
        for (int c = 1; c <= outs; ++c) arriving[d.network.link_succ(b, c)].push_back({b, c});
    }
    for (int a = 1; a <= N; ++a) {
        auto it = arriving.find(d.network.link_node(a));
        if (it == arriving.end()) continue;
        if (it->second.size() > 3)
            throw LocatedError(Location::of_node(a, d.network.link_node(a)),
                               " に到着する管路が " + std::to_string(it->second.size()) +
                                   " 本あります (1 節点に 3 本まで)");
        int m = 0;
        for (const Slot& p : it->second)
            d.loops.in_sec_no(a, ++m) = d.loops.out_sec_no(p.rec, p.slot);
    }

    d.loops.index.build(d);

    // Pipe properties of the loop sections: the last pipe slot, within each
    // record's leaving count, that carries the section number.
    d.loops.loop_diam_input.dim(L, S);
    d.loops.loop_diam.dim(L, S);
    d.loops.loop_length.dim(L, S);
    d.loops.loop_type_no.dim(L, S);
    d.loops.loop_type_name.dim(L, S);
    d.loops.loop_diam_max.dim(L, S);
    for (int l = 1; l <= L; ++l) {
        const int n = d.loops.secs(l);
        for (int k = 1; k <= n; ++k) {
            // A slot without a section number is no pipe of any loop section: a
            // section that no pipe joins must not borrow its diameter and length.
            const int sec = d.loops.section_no(l, k);
            const auto& slots = d.loops.index.leaving(sec);
            if (sec != 0 && !slots.empty()) {
                const NetworkIndex::Slot& p = slots.back();
                d.loops.loop_diam_input(l, k) = metres_from_mm(d.network.link_diam(p.node, p.slot));
                d.loops.loop_length(l, k) = d.network.link_length(p.node, p.slot);
                d.loops.loop_type_no(l, k) = d.network.link_type(p.node, p.slot);
            }
            d.loops.loop_diam(l, k) = d.loops.loop_diam_input(l, k);
        }
    }

    // From here on a pipe is known only through the loop sections.
    d.network.link_diam.discard();
    d.network.link_length.discard();
    d.network.link_type.discard();
    d.loops.loop_list.discard();
    d.loops.loop_nodes.discard();

    // The first pass sizes diameters when the project asks for it.
    d.final_pass = d.control.sizing_flag == 1 ? 0 : 1;
}

}  // namespace pna
