// The network records: one record per node with up to three downstream pipes.
#include "input/network_records.h"

#include "io/location.h"
#include "model/data_layout.h"
#include "model/project_rules.h"
#include "model/run.h"

namespace pna {

namespace {

// The value of a pipe of node record i, slot j, which may not be negative.
float non_negative(float value, const Tables& d, int i, int j, const char* what) {
    if (value < 0)
        throw DataError(describe(Location::of_node(i, d.network.link_node(i))) + " の後続点 " +
                        std::to_string(j) + " への管路の" + what +
                        "が負の値です: " + plain_text(value));
    return value;
}

}  // namespace

// read_network_records: network records.
void read_network_records(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    in.section = section_name(DataSection::NetworkRecords);
    // Form A (water supply without pipe types) has no pipe type columns.
    const bool with_types = records_have_type_columns(d.control);
    in.skip_header();

    int i = 1;
    bool ended = false;
    for (; i <= kMaxNetworkRecords; ++i) {
        d.network.link_node(i) = in.read_text();
        for (int j = 1; j <= 3; ++j) {
            d.network.link_succ(i, j) = in.read_text();
            // "E" ends the list, so a node of that name could never have a record.
            if (d.network.link_succ(i, j) == "E" && d.network.link_node(i) != "E")
                throw DataError(describe(Location::of_node(i, d.network.link_node(i))) +
                                " の後続点が E です。E は管網データの"
                                "終わりの印なので、節点名には使えません");
        }
        // A pipe of negative diameter or length (which would gain head along
        // its flow) is refused with its node and slot.
        for (int j = 1; j <= 3; ++j)
            d.network.link_diam(i, j) = non_negative(in.read_real(), d, i, j, "口径");
        for (int j = 1; j <= 3; ++j)
            d.network.link_length(i, j) = non_negative(in.read_real(), d, i, j, "距離");
        if (with_types)
            for (int j = 1; j <= 3; ++j) d.network.link_type(i, j) = in.read_real();
        d.network.link_in_count(i) = in.read_real();
        d.network.link_out_count(i) = in.read_real();

        if (d.control.check_flag != 0) {
            if (d.report.echo_rows == 0) {
                out.put_progress(
                    with_types
                        ? "   節点   --後続点---      ---口径----    ---距離----    ---管種----   "
                          "入  出 "
                        : "   節点   --後続点---      ---口径----    ---距離----     入  出 ");
            }
            d.report.echo_rows += 1;
            std::string line = "   " + pad_right(5, d.network.link_node(i)) + "  ";
            for (int j = 1; j <= 3; ++j) line += pad_right(5, d.network.link_succ(i, j));
            for (int j = 1; j <= 3; ++j) line += fmt_right("###0", d.network.link_diam(i, j));
            line += "   ";
            for (int j = 1; j <= 3; ++j) line += fmt_right("###0", d.network.link_length(i, j));
            line += "   ";
            if (with_types)
                for (int j = 1; j <= 3; ++j) line += fmt_right("###0", d.network.link_type(i, j));
            line += fmt_right("###0", d.network.link_in_count(i));
            line += fmt_right("###0", d.network.link_out_count(i));
            out.put_progress(line);
            if (d.report.echo_rows == 32) {
                out.put_blank_progress();
                out.put_blank_progress();
                out.confirm_continue();
                d.report.echo_rows = 0;
            }
        }
        if (d.network.link_node(i) == "E") {
            ended = true;
            break;
        }
    }
    if (d.control.check_flag == 1) {
        out.put_blank_progress();
        out.confirm_continue();
    }
    // The tables hold 400 nodes. After 400 records only the "E" record may
    // follow (its other fields are then skipped with the next header).
    if (!ended) {
        const std::string next = in.read_text();
        if (next != "E")
            throw DataError("管網データの節点は " + std::to_string(kMaxNetworkRecords) +
                            " までです。" + std::to_string(kMaxNetworkRecords) +
                            " 件の記録の後に終わりの E "
                            "がなく、\"" +
                            next + "\" が続いています");
    }
    // Without an "E" record the list holds the 400 records read.
    d.network.node_count = static_cast<float>(ended ? i - 1 : kMaxNetworkRecords);
    d.report.echo_rows = 0;

    int sections = 0;
    const int n = d.network.nodes();
    for (int r = 1; r <= n; ++r)
        for (int j = 1; j <= 3; ++j)
            if (d.network.link_diam(r, j) > 0) ++sections;
    d.network.section_count = static_cast<float>(sections);
}

}  // namespace pna
