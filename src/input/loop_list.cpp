// The loop list: loops and open routes as sequences of node names, cut into
// loop sections, each checked against the pipes of the network records.
#include "input/loop_list.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "io/location.h"
#include "model/data_layout.h"
#include "model/run.h"

namespace pna {

// read_loop_list: loop list and network entry check.
void read_loop_list(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    in.section = section_name(DataSection::LoopList);
    const int nodes = d.network.nodes();

    // The node list starts as the nodes of the network records, in record order.
    for (int i = 1; i <= nodes; ++i) d.loops.node_name(i) = d.network.link_node(i);

    d.loops.loop_list.dim(1000);
    d.loops.loop_nodes.dim(1000);
    d.loops.loop_entry_count.dim(500);

    in.skip_header();
    int len = 1001;
    for (int j = 1; j <= 1000; ++j) {
        d.loops.loop_list(j) = in.read_text();
        if (d.loops.loop_list(j) == "E") {
            len = j;
            break;
        }
    }
    d.loops.loop_list_len = static_cast<float>(len);
    if (len > 1000)
        throw DataError("管網リストの 1000 項目以内に終わりの E がありません (表 loop_list)");

    // Every empty field closes a loop and opens the next; entry 0 is empty, so
    // the first field opens loop 1.
    d.loops.loop_count = 0;
    for (int j = 1; j <= len; ++j) {
        if (d.loops.loop_list(j - 1).empty()) d.loops.loop_count += 1;
        if (d.loops.loop_list(j) == "E") break;
        if (!d.loops.loop_list(j).empty()) d.loops.loop_entry_count(d.loops.loop_count) += 1;
    }
    // A loop without nodes (two empty fields in a row, or an empty field right
    // before "E") would shift every later loop onto the wrong nodes.
    for (int l = 1; l <= d.loops.loop_count; ++l)
        if (d.loops.loop_entry_count(l) == 0)
            throw DataError(
                describe(Location::of_loop(l)) +
                " に節点がありません (管網の区切りの空行が続いているか、E の直前にあります)");

    d.loops.loop_sec_count.dim(d.loops.loop_count);
    d.loops.loop_id.dim(d.loops.loop_count);
    d.loops.open_route.dim(d.loops.loop_count);
    int max_secs = 0;
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        d.loops.loop_sec_count(l) = d.loops.loop_entry_count(l) - 1;
        d.loops.loop_id(l) = static_cast<float>(l);
        max_secs = std::max(max_secs, d.loops.secs(l));
    }
    d.loops.max_loop_secs = static_cast<float>(max_secs);

    int p = 0;
    for (int j = 1; j < len; ++j)
        if (!d.loops.loop_list(j).empty()) d.loops.loop_nodes(++p) = d.loops.loop_list(j);

    // Tables of the node data and of the loop sections.
    d.loops.loop_from.dim(d.loops.loop_count, max_secs);
    d.loops.loop_to.dim(d.loops.loop_count, max_secs);
    d.loops.loop_dir.dim(d.loops.loop_count, max_secs);
    d.loops.loop_sec_no.dim(d.loops.loop_count, max_secs);
    d.loops.in_sec_no.dim(nodes, 3);
    d.loops.out_sec_no.dim(nodes, 3);
    d.network.node_gh.dim(nodes);
    d.network.node_soil.dim(nodes);
    d.network.node_present.dim(nodes);
    d.network.node_future.dim(nodes);
    d.network.node_days.dim(nodes);
    d.network.node_hydrant.dim(nodes);
    d.network.node_misc.dim(nodes);
    d.network.node_case_flow.dim(nodes, d.control.case_count);
    d.network.misc_supply.dim(nodes, d.control.misc_kind_count);
    d.network.misc_qty.dim(nodes, d.control.misc_kind_count);
    d.network.misc_name.dim(d.control.misc_kind_count);
    d.network.misc_unit.dim(d.control.misc_kind_count);

    // Loop sections: each pair of consecutive nodes of a loop.
    p = 0;
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        const int secs = d.loops.secs(l);
        for (int k = 1; k <= secs; ++k) {
            ++p;
            d.loops.loop_from(l, k) = d.loops.loop_nodes(p);
            d.loops.loop_to(l, k) = d.loops.loop_nodes(p + 1);
        }
        ++p;
    }

    // A section is supported by a pipe of the records in either direction:
    // the successors 1 to the whole part of the leaving count, as the flow
    // stages use them.
    auto pipe_key = [](const std::string& a, const std::string& b) {
        std::string key;
        key.reserve(a.size() + b.size() + 1);
        key.append(a).append(1, '\0').append(b);
        return key;
    };
    std::unordered_set<std::string> pipes;
    for (int i = 1; i <= nodes; ++i) {
        const float count = d.network.link_out_count(i);
        const int outs = count >= 1 ? static_cast<int>(std::floor(std::min(count, 3.0f))) : 0;
        for (int j = 1; j <= outs; ++j) {
            pipes.insert(pipe_key(d.loops.node_name(i), d.network.link_succ(i, j)));
            pipes.insert(pipe_key(d.network.link_succ(i, j), d.loops.node_name(i)));
        }
    }
    int missing = 0;
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        const int secs = d.loops.secs(l);
        for (int k = 1; k <= secs; ++k) {
            const std::string& from = d.loops.loop_from(l, k);
            const std::string& to = d.loops.loop_to(l, k);
            if (pipes.count(pipe_key(from, to)) != 0) continue;
            ++missing;
            if (d.control.check_flag == 1)
                out.put_progress("      " + pad_right(6, from) + "  -     " + pad_right(6, to) +
                                 "  の接続管路は有りません");
            d.report.missing_rows += 1;
            if (d.report.missing_rows == 20) {
                out.confirm_continue();
                d.report.missing_rows = 0;
            }
        }
    }
    if (d.control.check_flag == 1) {
        out.put_progress(missing == 0 ? "   節点の記入は正常でした "
                                      : "   接続管路の無い区間が " + std::to_string(missing) +
                                            " 件あります ");
        out.put_blank_progress();
        out.put_blank_progress();
        out.confirm_continue();
    }

    for (int l = 1; l <= d.loops.loop_count; ++l) {
        // A loop of a single node has no sections and counts as closed.
        const int last = d.loops.secs(l);
        d.loops.open_route(l) =
            last > 0 && d.loops.loop_to(l, last) != d.loops.loop_from(l, 1) ? 1.0f : 0.0f;
    }
}

}  // namespace pna
