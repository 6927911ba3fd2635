// The node sections: loop composition echo, node data, node flows per case,
// miscellaneous supply, pressure-adjustment nodes and the size summary.
#include "input/node_data.h"

#include <cmath>
#include <string>

#include "model/data_layout.h"
#include "model/run.h"

namespace pna {

namespace {

// Node sections list the nodes in the order of the network records and the
// name read replaces the node's name at that position. A name that differs
// from the network record is almost always a node list out of order, which
// would attach the data to the wrong nodes: say so, naming both names.
void read_node_name(Run& run, int i) {
    // Only the loop table's node_name takes the name read; link_node keeps the network record's
    // spelling. A mismatch is reported but reading goes on.
    std::string name = run.in.read_text();
    const std::string& record = run.tables.network.link_node(i);
    if (name != record)
        run.out.put_progress("   警告   " + std::to_string(i) + " 番目の節点名 " + name +
                             " が管網データの節点名 " + record + " と異なります");
    run.tables.loops.node_name(i) = std::move(name);
}

// Ends a 32-row echo page: the row counter back to 0, two empty lines, a question.
void end_echo_page(Run& run) {
    // Acts only when the counter is exactly 32, so callers must add the row to echo_rows before
    // calling. Otherwise a page would never close.
    if (run.tables.report.echo_rows == 32) {
        run.tables.report.echo_rows = 0;
        run.out.put_blank_progress();
        run.out.put_blank_progress();
        run.out.confirm_continue();
    }
}

// Node flows per case (both kinds): name, ground height, one flow per case.
void read_node_flows(Run& run, const std::string& heading) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    // One row per node, in the order and count fixed by the network records.
    const int nodes = d.network.nodes();
    begin_section(run.in, DataSection::NodeFlows);
    for (int i = 1; i <= nodes; ++i) {
        read_node_name(run, i);
        d.network.node_gh(i) = run.in.read_real();
        // Reads case_count flows per node. For example, with case_count 3 it reads one ordinary
        // flow and two more, matching the caller's heading columns.
        for (int c = 1; c <= d.control.case_count; ++c)
            d.network.node_case_flow(i, c) = run.in.read_real();
        // Only check_flag 1 echoes these rows. Any other value, even a nonzero one, reads
        // silently.
        if (d.control.check_flag != 1) continue;
        // The heading opens every page, since echo_rows is 0 on the first row and after each
        // 32-row page.
        if (d.report.echo_rows == 0) out.put_progress(heading);
        d.report.echo_rows += 1;
        std::string line = "     " + pad_right(5, d.loops.node_name(i)) +
                           fmt_right("####0.#0", d.network.node_gh(i));
        for (int c = 1; c <= d.control.case_count; ++c)
            line += fmt_right("###0.#0", d.network.node_case_flow(i, c));
        out.put_progress(line);
        end_echo_page(run);
    }
    if (d.control.check_flag == 1) {
        out.put_blank_progress();
        out.put_blank_progress();
    }
}

}  // namespace

// read_node_data: loop composition echo, node data, node flows.
void read_node_data(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    in.section = kLoopCompositionPlace;
    const int nodes = d.network.nodes();

    // Any nonzero check_flag echoes the composition. Each loop prints its section start nodes,
    // then the end node of its last section. For example, sections A→B, B→C, C→A print A B C A.
    if (d.control.check_flag != 0) {
        for (int l = 1; l <= d.loops.loop_count; ++l) {
            if (d.report.echo_rows == 0) {
                out.put_progress("     管網構成");
                out.put_blank_progress();
            }
            d.report.echo_rows += 1;
            const int secs = d.loops.secs(l);
            // A loop with no sections still uses a row of the page but prints nothing.
            if (secs > 0) {
                std::string line = "       ";
                for (int k = 1; k <= secs; ++k) line += pad_right(5, d.loops.loop_from(l, k));
                line += pad_right(5, d.loops.loop_to(l, secs));
                out.put_progress(line);
            }
            // No page break after the last loop, because the block below always ends the echo with
            // two blank lines and a confirmation.
            if (l != d.loops.loop_count && d.report.echo_rows == 32) {
                d.report.echo_rows = 0;
                out.put_blank_progress();
                out.confirm_continue();
            }
        }
        d.report.echo_rows = 0;
        out.put_blank_progress();
        out.put_blank_progress();
        out.confirm_continue();
    }

    // flow_mode picks the sections: 0 reads node data only, 1 reads node flows only, any other
    // value reads both.
    if (d.control.kind() != ProjectKind::Agricultural) {
        if (d.control.flow_mode != 1) {
            begin_section(in, DataSection::NodeData);
            for (int i = 1; i <= nodes; ++i) {
                read_node_name(run, i);
                d.network.node_present(i) = in.read_real();
                d.network.node_future(i) = in.read_real();
                d.network.node_hydrant(i) = in.read_real();
                d.network.node_gh(i) = in.read_real();
                d.network.node_days(i) = in.read_real();
                // Node data rows are echoed only under check_flag 1.
                if (d.control.check_flag != 1) continue;
                if (d.report.echo_rows == 0)
                    out.put_progress("  節点        現在    未来   消火栓　  ＧＨ  日数 ");
                d.report.echo_rows += 1;
                out.put_progress("     " + pad_right(5, d.loops.node_name(i)) +
                                 fmt_right("#####0.0", d.network.node_present(i)) +
                                 fmt_right("#####0.0", d.network.node_future(i)) +
                                 fmt_right("#####0.0", d.network.node_hydrant(i)) +
                                 fmt_right("#####0.0", d.network.node_gh(i)) + "     " +
                                 plain_text(d.network.node_days(i)));
                end_echo_page(run);
            }
            if (d.control.check_flag == 1) out.put_blank_progress();
        }
        if (d.control.flow_mode != 0) {
            // One ordinary column, then a fire column per further case. For example, case_count 3
            // gives 火1 and 火2.
            std::string heading = "    節点      ＧＨ  平常時";
            for (int k = 1; k <= d.control.case_count - 1; ++k)
                heading += "    火" + fmt_right("0", k);
            read_node_flows(run, heading);
        }
    } else {
        if (d.control.flow_mode != 1) {
            begin_section(in, DataSection::NodeData);
            for (int i = 1; i <= nodes; ++i) {
                read_node_name(run, i);
                d.network.node_present(i) = in.read_real();
                d.network.node_gh(i) = in.read_real();
                d.network.node_days(i) = in.read_real();
                d.network.node_soil(i) = in.read_real();
                // A node with an area and no soil takes soil 1.
                if (d.network.node_present(i) > 0 && d.network.node_soil(i) == 0)
                    d.network.node_soil(i) = 1;
                // The echo comes before the puddling day shift below, so the page shows the day as
                // given. A day of 2 is echoed as 2 and kept as case 3.
                if (d.control.check_flag == 1) {
                    if (d.report.echo_rows == 0)
                        out.put_progress("   節点        面積    ＧＨ    日数     土壌");
                    d.report.echo_rows += 1;
                    out.put_progress("     " + pad_right(5, d.loops.node_name(i)) +
                                     fmt_right("#######0", d.network.node_present(i)) +
                                     fmt_right("####0.#0", d.network.node_gh(i)) +
                                     fmt_right("#######0", d.network.node_days(i)) +
                                     fmt_right("#######0", d.network.node_soil(i)));
                }
                // The puddling day is kept as the number of its case (case 1
                // is the ordinary period).
                if (d.network.node_days(i) > 0) d.network.node_days(i) += 1;
                // echo_rows grows only in check mode here, so the page end is tested only then.
                if (d.control.check_flag == 1) end_echo_page(run);
            }
            if (d.control.check_flag == 1) out.put_blank_progress();
        }
        if (d.control.flow_mode != 0) {
            // Columns are the ordinary period, then the puddling days 1 to case_count-1.
            std::string heading = "    節点     ＧＨ  普通期";
            for (int k = 1; k <= d.control.case_count - 1; ++k)
                heading += fmt_right("####0", k) + "日";
            read_node_flows(run, heading);
        }
    }

    // The counter is reset whatever happened above, so the next echo starts a fresh page with its
    // heading.
    d.report.echo_rows = 0;
    if (d.control.check_flag == 1) out.confirm_continue();
}

// read_misc_supply_and_adjust_nodes: miscellaneous supply, pressure-adjustment nodes, size summary.
void read_misc_supply_and_adjust_nodes(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    const int nodes = d.network.nodes();
    const int kinds = d.control.misc_kind_count;

    // Miscellaneous supply is read only with at least one kind and when node data sections were
    // read (flow_mode not 1).
    if (d.control.flow_mode != 1 && kinds > 0) {
        begin_section(in, DataSection::MiscKinds);
        for (int k = 1; k <= kinds; ++k) {
            d.network.misc_name(k) = in.read_text();
            d.network.misc_unit(k) = in.read_real();
        }
        // The kind list is echoed under any nonzero check_flag; the per-node table below only
        // under 1.
        if (d.control.check_flag != 0) {
            for (int k = 1; k <= kinds; ++k)
                out.put_progress("  " + pad_trim(10, d.network.misc_name(k)) + "  " +
                                 fmt_right("##0,##0", d.network.misc_unit(k)));
            out.put_progress(" ");
            out.confirm_continue();
        }

        begin_section(in, DataSection::MiscPerNode);
        for (int i = 1; i <= nodes; ++i) {
            // This table uses page_rows and 20-row pages, not echo_rows and 32.
            if (d.control.check_flag == 1 && d.report.page_rows == 0) {
                std::string heading = "    節点  ";
                for (int k = 1; k <= kinds; ++k) heading += fmt_right("####0", k);
                out.put_progress(heading);
                out.put_blank_progress();
            }
            // page_rows grows even without echo and is only reset after the loop.
            d.report.page_rows += 1;
            read_node_name(run, i);
            for (int k = 1; k <= kinds; ++k) d.network.misc_qty(i, k) = in.read_real();
            if (d.control.check_flag == 1) {
                std::string line = "     " + pad_right(5, d.loops.node_name(i));
                for (int k = 1; k <= kinds; ++k)
                    line += fmt_right("####0", d.network.misc_qty(i, k));
                out.put_progress(line);
                if (d.report.page_rows == 20) {
                    d.report.page_rows = 0;
                    out.put_blank_progress();
                    out.put_blank_progress();
                    out.confirm_continue();
                }
            }
        }
        // This blank line is written whatever check_flag says.
        out.put_blank_progress();
        d.report.page_rows = 0;
        if (d.control.check_flag == 1) out.confirm_continue();

        // Daily supply of each kind at each node, m3/day to the hundredth:
        // units x litres per unit / 1000, rounded half up.
        for (int i = 1; i <= nodes; ++i) {
            for (int k = 1; k <= kinds; ++k) {
                // The product is taken in double. For example, 12 units at 250 litres give 3000
                // litres, 300 tens of litres, and 3.00 m3/day.
                const double litres =
                    static_cast<double>(d.network.misc_qty(i, k)) * d.network.misc_unit(k);
                // In tens of litres, then hundredths of m3: litres / 10 and not
                // litres / 1000 * 100, which may differ in the last bit.
                d.network.misc_supply(i, k) = static_cast<float>(round_half_up(litres / 10) / 100);
                // This adds to what node_misc already holds, summed over all kinds, so it must
                // start at zero for each node.
                d.network.node_misc(i) = static_cast<float>(
                    static_cast<double>(d.network.node_misc(i)) + d.network.misc_supply(i, k));
            }
        }
    }

    // Both tables are sized even when adjust_count is 0.
    d.devices.adjust_node.dim(d.control.adjust_count);
    d.devices.adjust_head.dim(d.control.adjust_count);
    if (d.control.adjust_count > 0) {
        begin_section(in, DataSection::AdjustNodes);
        for (int k = 1; k <= d.control.adjust_count; ++k) {
            d.devices.adjust_node(k) = in.read_text();
            d.devices.adjust_head(k) = in.read_real();
        }
        // With adjustment nodes and check_flag 0 the function returns here and skips the size
        // summary. With no adjustment nodes the summary prints under any check_flag.
        if (d.control.check_flag == 0) return;
        out.put_progress("    節点  加減圧  ");
        for (int k = 1; k <= d.control.adjust_count; ++k)
            out.put_progress("     " + pad_right(6, d.devices.adjust_node(k)) +
                             fmt_right("####0", d.devices.adjust_head(k)));
    }

    out.put_blank_progress();
    out.put_progress("    節点数      管網数    区間数    ");
    out.put_blank_progress();
    // section_count is the number of pipe slots with a positive diameter, counted when the network
    // records were read.
    out.put_progress(fmt_right("#########0", d.network.node_count) +
                     fmt_right("#########0", d.loops.loop_count) +
                     fmt_right("#########0", d.network.section_count));
    out.put_blank_progress();
    out.confirm_continue();
}

}  // namespace pna
