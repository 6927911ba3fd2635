#include "support/table_fill.h"

#include <algorithm>
#include <sstream>

#include "model/table.h"

namespace pna::test {

namespace {
std::vector<std::string> split_names(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}
}  // namespace

void fill_size_table(Tables& d, const std::vector<std::vector<float>>& rows) {
    d.size_count = static_cast<int>(rows.size());
    d.size_diam.dim(d.size_count);
    d.unit_price.dim(d.size_count, d.pipe_type_count);
    for (int s = 1; s <= d.size_count; ++s) {
        const auto& row = rows[static_cast<size_t>(s - 1)];
        d.size_diam(s) = row.at(0);
        for (int t = 0; t <= d.pipe_type_count && static_cast<size_t>(t + 1) < row.size(); ++t)
            d.unit_price(s, t) = row[static_cast<size_t>(t + 1)];
    }
}

void fill_size_bands(Tables& d, const std::vector<std::pair<float, float>>& bands) {
    const int n = static_cast<int>(bands.size());
    d.size_band_min.dim(n);
    d.size_band_max.dim(n);
    for (int s = 1; s <= n; ++s) {
        d.size_band_min(s) = bands[static_cast<size_t>(s - 1)].first;
        d.size_band_max(s) = bands[static_cast<size_t>(s - 1)].second;
    }
}

void dim_loop_tables(Tables& d, int loops, int width) {
    d.loop_count = loops;
    d.max_loop_secs = static_cast<float>(width);
    d.loop_sec_count.dim(loops);
    d.loop_id.dim(loops);
    d.open_route.dim(loops);
    for (Table2<std::string>* t : {&d.loop_from, &d.loop_to, &d.loop_type_name, &d.adjust_label})
        t->dim(loops, width);
    for (Table2<float>* t :
         {&d.loop_dir, &d.loop_sec_no, &d.loop_valve_flag, &d.loop_diam_input, &d.loop_diam,
          &d.loop_length, &d.loop_type_no, &d.loop_diam_max, &d.loop_gradient, &d.loop_c,
          &d.sec_velocity, &d.sec_gradient, &d.grade_start, &d.grade_end, &d.gh_start, &d.gh_end})
        t->dim(loops, width);
    d.loop_head_loss.dim(loops, width);
    d.loop_flow.dim(loops, width);
}

void fill_loop_routes(Tables& d, const std::vector<LoopRoute>& loops) {
    int width = 0;
    for (const auto& l : loops)
        width = std::max(width, static_cast<int>(split_names(l.nodes).size()) - 1);
    const int L = static_cast<int>(loops.size());
    dim_loop_tables(d, L, width);
    std::vector<std::string> nodes;
    int sec = 0;
    for (int i = 1; i <= L; ++i) {
        auto names = split_names(loops[static_cast<size_t>(i - 1)].nodes);
        d.loop_sec_count(i) = static_cast<float>(names.size() - 1);
        d.loop_id(i) = static_cast<float>(i);
        d.open_route(i) = static_cast<float>(loops[static_cast<size_t>(i - 1)].open_route);
        for (size_t j = 1; j < names.size(); ++j) {
            d.loop_from(i, static_cast<long long>(j)) = names[j - 1];
            d.loop_to(i, static_cast<long long>(j)) = names[j];
            d.loop_sec_no(i, static_cast<long long>(j)) = static_cast<float>(++sec);
        }
        for (const auto& n : names)
            if (std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
    }
    d.section_count = static_cast<float>(sec);
    d.node_count = static_cast<float>(nodes.size());
    d.node_name.dim(500);
    d.node_gh.dim(static_cast<long long>(nodes.size()));
    for (size_t k = 0; k < nodes.size(); ++k) d.node_name(static_cast<long long>(k + 1)) = nodes[k];
    d.case_name.dim(2);
}

void fill_loop_sections(Tables& d, const std::vector<LoopSection>& secs) {
    int loops = 0, width = 0, sections = 0;
    for (const LoopSection& s : secs) {
        loops = std::max(loops, s.loop);
        width = std::max(width, s.pos);
        sections = std::max(sections, s.sec);
    }
    dim_loop_tables(d, loops, width);
    d.section_count = static_cast<float>(sections);
    for (const LoopSection& s : secs) {
        d.loop_sec_count(s.loop) = std::max(d.loop_sec_count(s.loop), static_cast<float>(s.pos));
        d.loop_id(s.loop) = static_cast<float>(s.loop);
        d.loop_from(s.loop, s.pos) = s.from;
        d.loop_to(s.loop, s.pos) = s.to;
        d.loop_sec_no(s.loop, s.pos) = static_cast<float>(s.sec);
        d.loop_diam_input(s.loop, s.pos) = s.diam_mm / 1000.0f;
        d.loop_diam(s.loop, s.pos) = s.diam_mm / 1000.0f;
        d.loop_length(s.loop, s.pos) = s.length;
        d.loop_type_name(s.loop, s.pos) = s.type;
    }
}

void fill_records(Tables& d, const std::vector<RecordSlots>& recs) {
    const int n = static_cast<int>(recs.size());
    d.node_count = static_cast<float>(n);
    d.link_node.dim(500);
    d.link_succ.dim(500, 3);
    d.out_sec_no.dim(n, 3);
    for (int r = 1; r <= n; ++r) {
        d.link_node(r) = recs[static_cast<size_t>(r - 1)].node;
        int m = 0;
        for (const auto& [name, sec] : recs[static_cast<size_t>(r - 1)].succ) {
            ++m;
            d.link_succ(r, m) = name;
            d.out_sec_no(r, m) = static_cast<float>(sec);
        }
    }
}

void fill_adjust_nodes(Tables& d, const std::vector<std::pair<std::string, float>>& nodes) {
    d.adjust_count = static_cast<int32_t>(nodes.size());
    d.adjust_node.dim(d.adjust_count);
    d.adjust_head.dim(d.adjust_count);
    for (int k = 1; k <= d.adjust_count; ++k) {
        d.adjust_node(k) = nodes[static_cast<size_t>(k - 1)].first;
        d.adjust_head(k) = nodes[static_cast<size_t>(k - 1)].second;
        for (int i = 1; i <= d.loop_count; ++i)
            for (int j = 1; j <= ix(d.loop_sec_count(i)); ++j)
                if ((d.loop_to(i, j) == d.adjust_node(k) && d.loop_dir(i, j) == 0) ||
                    (d.loop_from(i, j) == d.adjust_node(k) && d.loop_dir(i, j) == 1))
                    d.loop_valve_flag(i, j) = 1;
    }
}

}  // namespace pna::test
