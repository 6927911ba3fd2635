/*
 * Fills Tables directly, so engine code can be tested without reading a data file. Each function
 * dims the tables it writes, with 1-based indexes sized from its input, then copies the values in.
 * fill_loop_sections and fill_records end with index.build, so the loop index matches what was
 * filled. fill_adjust_nodes reads loop_count, secs, loop_to and loop_dir, so it belongs after a
 * fill of the loops.
 */
#include "support/table_fill.h"

#include <algorithm>
#include <sstream>

#include "model/table.h"

namespace pna::test {

namespace {
// Node names are separated by whitespace, e.g. "A C D B A".
std::vector<std::string> split_names(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}
}  // namespace

// Each row holds the diameter and then prices for types 0..pipe_type_count. A shorter row leaves
// the remaining prices unwritten: a row of {150, 10000} sets only unit_price(s, 0). An empty row
// throws through at(0).
void fill_size_table(Tables& d, const std::vector<std::vector<float>>& rows) {
    d.control.size_count = static_cast<int>(rows.size());
    d.catalogue.size_diam.dim(d.control.size_count);
    d.catalogue.unit_price.dim(d.control.size_count, d.control.pipe_type_count);
    for (int s = 1; s <= d.control.size_count; ++s) {
        const auto& row = rows[static_cast<size_t>(s - 1)];
        d.catalogue.size_diam(s) = row.at(0);
        for (int t = 0; t <= d.control.pipe_type_count && static_cast<size_t>(t + 1) < row.size();
             ++t)
            d.catalogue.unit_price(s, t) = row[static_cast<size_t>(t + 1)];
    }
}

void fill_size_bands(Tables& d, const std::vector<std::pair<float, float>>& bands) {
    const int n = static_cast<int>(bands.size());
    d.catalogue.size_band_min.dim(n);
    d.catalogue.size_band_max.dim(n);
    for (int s = 1; s <= n; ++s) {
        d.catalogue.size_band_min(s) = bands[static_cast<size_t>(s - 1)].first;
        d.catalogue.size_band_max(s) = bands[static_cast<size_t>(s - 1)].second;
    }
}

// Only the counts are set here; the 2-D tables are dimmed to width columns but left unfilled.
void dim_loop_tables(Tables& d, int loops, int width) {
    d.loops.loop_count = loops;
    d.loops.max_loop_secs = static_cast<float>(width);
    d.loops.loop_sec_count.dim(loops);
    d.loops.loop_id.dim(loops);
    d.loops.open_route.dim(loops);
    for (Table2<std::string>* t : {&d.loops.loop_from, &d.loops.loop_to, &d.loops.loop_type_name})
        t->dim(loops, width);
    for (Table2<float>* t :
         {&d.loops.loop_dir, &d.loops.loop_sec_no, &d.loops.loop_diam_input, &d.loops.loop_diam,
          &d.loops.loop_length, &d.loops.loop_type_no, &d.loops.loop_diam_max})
        t->dim(loops, width);
}

void fill_loop_routes(Tables& d, const std::vector<LoopRoute>& loops) {
    int width = 0;
    // The width is the most sections in any loop, one fewer than its names: "A C D B A" gives 4.
    for (const auto& l : loops)
        width = std::max(width, static_cast<int>(split_names(l.nodes).size()) - 1);
    const int L = static_cast<int>(loops.size());
    dim_loop_tables(d, L, width);
    std::vector<std::string> nodes;
    int sec = 0;
    for (int i = 1; i <= L; ++i) {
        auto names = split_names(loops[static_cast<size_t>(i - 1)].nodes);
        d.loops.loop_sec_count(i) = static_cast<float>(names.size() - 1);
        d.loops.loop_id(i) = static_cast<float>(i);
        d.loops.open_route(i) = static_cast<float>(loops[static_cast<size_t>(i - 1)].open_route);
        for (size_t j = 1; j < names.size(); ++j) {
            d.loops.loop_from(i, static_cast<long long>(j)) = names[j - 1];
            d.loops.loop_to(i, static_cast<long long>(j)) = names[j];
            // Section numbers run on across loops, so a pipe shared by two loops gets a different
            // number in each.
            d.loops.loop_sec_no(i, static_cast<long long>(j)) = static_cast<float>(++sec);
        }
        for (const auto& n : names)
            if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
    }
    d.network.section_count = static_cast<float>(sec);
    d.network.node_count = static_cast<float>(nodes.size());
    d.loops.node_name.dim(500);
    d.network.node_gh.dim(static_cast<long long>(nodes.size()));
    for (size_t k = 0; k < nodes.size(); ++k)
        d.loops.node_name(static_cast<long long>(k + 1)) = nodes[k];
    // The case names are dimmed before begin_case is called.
    d.control.case_name.dim(2);
    d.begin_case();
}

void fill_loop_sections(Tables& d, const std::vector<LoopSection>& secs) {
    int loops = 0, width = 0, sections = 0;
    // The tables are sized by the largest loop, position and section number in the input, not by
    // how many entries it holds.
    for (const LoopSection& s : secs) {
        loops = std::max(loops, s.loop);
        width = std::max(width, s.pos);
        sections = std::max(sections, s.sec);
    }
    dim_loop_tables(d, loops, width);
    d.network.section_count = static_cast<float>(sections);
    for (const LoopSection& s : secs) {
        // The section count ends as the loop's highest position filled.
        d.loops.loop_sec_count(s.loop) =
            std::max(d.loops.loop_sec_count(s.loop), static_cast<float>(s.pos));
        d.loops.loop_id(s.loop) = static_cast<float>(s.loop);
        d.loops.loop_from(s.loop, s.pos) = s.from;
        d.loops.loop_to(s.loop, s.pos) = s.to;
        d.loops.loop_sec_no(s.loop, s.pos) = static_cast<float>(s.sec);
        // The input is in millimetres and is stored in metres: 150 becomes 0.15.
        d.loops.loop_diam_input(s.loop, s.pos) = s.diam_mm / 1000.0f;
        d.loops.loop_diam(s.loop, s.pos) = s.diam_mm / 1000.0f;
        d.loops.loop_length(s.loop, s.pos) = s.length;
        d.loops.loop_type_name(s.loop, s.pos) = s.type;
    }
    d.begin_case();
    // When no records filled them, the section-number tables are dimmed with 0 rows and 3 columns
    // before the index is built.
    if (!d.loops.in_sec_no.exists()) d.loops.in_sec_no.dim(0, 3);
    if (!d.loops.out_sec_no.exists()) d.loops.out_sec_no.dim(0, 3);
    d.loops.index.build(d);
}

void fill_records(Tables& d, const std::vector<RecordSlots>& recs) {
    const int n = static_cast<int>(recs.size());
    d.network.node_count = static_cast<float>(n);
    d.network.link_node.dim(500);
    d.network.link_succ.dim(500, 3);
    d.loops.out_sec_no.dim(n, 3);
    d.loops.in_sec_no.dim(n, 3);
    d.network.link_in_count.dim(n);
    d.network.link_out_count.dim(n);
    for (int r = 1; r <= n; ++r) {
        d.network.link_node(r) = recs[static_cast<size_t>(r - 1)].node;
        int m = 0;
        // There are at most 3 successors per record, matching the 3 columns. in_sec_no is dimmed
        // but not filled here.
        for (const auto& [name, sec] : recs[static_cast<size_t>(r - 1)].succ) {
            ++m;
            d.network.link_succ(r, m) = name;
            d.loops.out_sec_no(r, m) = static_cast<float>(sec);
        }
    }
    d.loops.index.build(d);
}

void fill_adjust_nodes(Tables& d, const std::vector<std::pair<std::string, float>>& nodes) {
    d.control.adjust_count = static_cast<int32_t>(nodes.size());
    d.devices.adjust_node.dim(d.control.adjust_count);
    d.devices.adjust_head.dim(d.control.adjust_count);
    for (int k = 1; k <= d.control.adjust_count; ++k) {
        d.devices.adjust_node(k) = nodes[static_cast<size_t>(k - 1)].first;
        d.devices.adjust_head(k) = nodes[static_cast<size_t>(k - 1)].second;
        // A valve flag is set on each loop section that ends at the valve node with loop_dir 0, or
        // starts at it with loop_dir 1.
        for (int i = 1; i <= d.loops.loop_count; ++i)
            for (int j = 1; j <= d.loops.secs(i); ++j)
                if ((d.loops.loop_to(i, j) == d.devices.adjust_node(k) &&
                     d.loops.loop_dir(i, j) == 0) ||
                    (d.loops.loop_from(i, j) == d.devices.adjust_node(k) &&
                     d.loops.loop_dir(i, j) == 1))
                    d.case_state.loop_valve_flag(i, j) = 1;
    }
}

}  // namespace pna::test
