// The loop list: loops and open routes as sequences of node names, cut into
// loop sections, each checked against the pipes of the network records.
#include "input/loop_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "input/control_records.h"
#include "model/run.h"

namespace pna {

// read_loop_list: loop list and network entry check.
void read_loop_list(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    in.section = "管網リスト";
    const int nodes = ix(d.node_count);

    // The node list starts as the nodes of the network records, in record order.
    for (int i = 1; i <= nodes; ++i) d.node_name(i) = d.link_node(i);

    d.loop_list.dim(1000);
    d.loop_nodes.dim(1000);
    d.loop_entry_count.dim(500);

    skip_section(run);
    int len = 1001;
    for (int j = 1; j <= 1000; ++j) {
        d.loop_list(j) = in.read_text();
        if (d.loop_list(j) == "E") {
            len = j;
            break;
        }
    }
    d.loop_list_len = static_cast<float>(len);
    if (len > 1000)
        throw DataError("管網リストの 1000 項目以内に終わりの E がありません (表 loop_list)");

    // Every empty field closes a loop and opens the next; entry 0 is empty, so
    // the first field opens loop 1.
    d.loop_count = 0;
    for (int j = 1; j <= len; ++j) {
        if (d.loop_list(j - 1).empty()) d.loop_count += 1;
        if (d.loop_list(j) == "E") break;
        if (!d.loop_list(j).empty()) d.loop_entry_count(d.loop_count) += 1;
    }
    // A loop without nodes (two empty fields in a row, or an empty field right
    // before "E") would shift every later loop onto the wrong nodes.
    for (int l = 1; l <= d.loop_count; ++l)
        if (d.loop_entry_count(l) == 0)
            throw DataError(
                "管網 " + std::to_string(l) +
                " に節点がありません (管網の区切りの空行が続いているか、E の直前にあります)");

    d.loop_sec_count.dim(d.loop_count);
    d.loop_id.dim(d.loop_count);
    d.open_route.dim(d.loop_count);
    int max_secs = 0;
    for (int l = 1; l <= d.loop_count; ++l) {
        d.loop_sec_count(l) = d.loop_entry_count(l) - 1;
        d.loop_id(l) = static_cast<float>(l);
        max_secs = std::max(max_secs, ix(d.loop_sec_count(l)));
    }
    d.max_loop_secs = static_cast<float>(max_secs);

    int p = 0;
    for (int j = 1; j < len; ++j)
        if (!d.loop_list(j).empty()) d.loop_nodes(++p) = d.loop_list(j);

    // Tables of the node data and of the loop sections.
    d.loop_from.dim(d.loop_count, max_secs);
    d.loop_to.dim(d.loop_count, max_secs);
    d.loop_dir.dim(d.loop_count, max_secs);
    d.loop_sec_no.dim(d.loop_count, max_secs);
    d.in_sec_no.dim(nodes, 3);
    d.out_sec_no.dim(nodes, 3);
    d.node_gh.dim(nodes);
    d.node_soil.dim(nodes);
    d.node_present.dim(nodes);
    d.node_future.dim(nodes);
    d.node_days.dim(nodes);
    d.node_hydrant.dim(nodes);
    d.node_misc.dim(nodes);
    d.node_case_flow.dim(nodes, d.case_count);
    d.misc_supply.dim(nodes, d.misc_kind_count);
    d.misc_qty.dim(nodes, d.misc_kind_count);
    d.misc_name.dim(d.misc_kind_count);
    d.misc_unit.dim(d.misc_kind_count);

    // Loop sections: each pair of consecutive nodes of a loop.
    p = 0;
    for (int l = 1; l <= d.loop_count; ++l) {
        const int secs = ix(d.loop_sec_count(l));
        for (int k = 1; k <= secs; ++k) {
            ++p;
            d.loop_from(l, k) = d.loop_nodes(p);
            d.loop_to(l, k) = d.loop_nodes(p + 1);
        }
        ++p;
    }

    // A section is supported by a pipe of the records in either direction.
    int missing = 0;
    for (int l = 1; l <= d.loop_count; ++l) {
        const int secs = ix(d.loop_sec_count(l));
        for (int k = 1; k <= secs; ++k) {
            const std::string& from = d.loop_from(l, k);
            const std::string& to = d.loop_to(l, k);
            bool found = false;
            for (int i = 1; i <= nodes && !found; ++i) {
                // Successors 1 to the whole part of the leaving count, as the
                // flow stages use them.
                const float count = d.link_out_count(i);
                const int outs =
                    count >= 1 ? static_cast<int>(std::floor(std::min(count, 3.0f))) : 0;
                for (int j = 1; j <= outs; ++j) {
                    const std::string& succ = d.link_succ(i, j);
                    if ((d.node_name(i) == from && succ == to) ||
                        (succ == from && d.node_name(i) == to)) {
                        found = true;
                        break;
                    }
                }
            }
            if (found) continue;
            ++missing;
            if (d.check_flag == 1)
                out.put_progress("      " + pad_right(6, from) + "  -     " + pad_right(6, to) +
                                 "  の接続管路は有りません");
            d.missing_rows += 1;
            if (d.missing_rows == 20) {
                out.confirm_continue();
                d.missing_rows = 0;
            }
        }
    }
    if (d.check_flag == 1) {
        out.put_progress(missing == 0 ? "   節点の記入は正常でした "
                                      : "   接続管路の無い区間が " + std::to_string(missing) +
                                            " 件あります ");
        out.put_blank_progress();
        out.put_blank_progress();
        out.confirm_continue();
    }

    for (int l = 1; l <= d.loop_count; ++l) {
        // A loop of a single node has no sections and counts as closed.
        const int last = ix(d.loop_sec_count(l));
        d.open_route(l) = last > 0 && d.loop_to(l, last) != d.loop_from(l, 1) ? 1.0f : 0.0f;
    }
}

}  // namespace pna
