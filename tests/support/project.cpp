/*
 * Turns a Project into data file text, or writes it straight into the run's tables in the shapes
 * the readers would leave, without going through the readers. load_project first sets the control
 * record and the demand parameters, then calls dimension_tables, and only after that fills names,
 * catalogue, network records, loop lists, node data, miscellaneous supply and adjustment nodes.
 * The tables are indexed from 1, so every loop reads its vector at index i - 1.
 */
#include "support/project.h"

#include <algorithm>
#include <cmath>

#include "input/reading_order.h"
#include "model/run.h"
#include "support/table_fill.h"

namespace pna::test {

namespace {

// Case c is counted from 1. Every case name slot up to the run's case count is filled through
// this.
std::string case_name_of(const Project& p, int c) {
    return p.case_name(c);
}

// When the records carry no type numbers, every link type is loaded as 0.
bool form_b(const Project& p) {
    return p.records_have_types();
}

}  // namespace

// Only the line ending is chosen here; section order and field layout come from
// write_project_file.
std::string data_file_text(const Project& p) {
    return write_project_file(p, "\r\n");
}

void load_project(Run& run, const Project& p) {
    Tables& d = run.tables;
    // T, the number of type names, also sets pipe_type_count. size_count is the number of price
    // rows.
    const int T = static_cast<int>(p.type_names.size());
    // control records
    d.control.project_kind = p.project_kind;
    d.control.pipe_type_count = T;
    d.control.size_count = static_cast<int>(p.prices.size());
    d.control.flow_mode = p.flow_mode;
    d.control.diameter_mode = p.diameter_mode;
    // The tables keep diameters in metres while a Project gives mm, so 150 mm is stored as 0.15.
    d.control.sizing_min_diam = p.sizing_min_diam / 1000.0f;
    d.control.min_diam = p.min_diam / 1000.0f;
    d.control.progress_detail = p.progress_detail;
    d.control.print_selection = p.print_selection;
    d.control.statement_flag = p.statement_flag;
    d.control.check_flag = p.check_flag;
    d.control.output_dest = static_cast<int16_t>(p.output_dest);
    // sizing_flag is derived: diameter_mode 0 gives 1, and any other mode gives 0.
    d.control.sizing_flag = p.diameter_mode == 0 ? 1 : 0;
    d.control.closure_tol = p.closure_tol;
    d.control.high_water_level = p.high_water_level;
    d.control.low_water_level = p.low_water_level;
    // Every later loop over cases in this function uses this count, not p.case_count.
    d.control.case_count = p.cases();
    d.control.misc_kind_count = static_cast<int>(p.misc_kinds.size());
    d.control.adjust_count = static_cast<int>(p.adjust.size());
    const int cases = d.control.case_count;
    // demand parameters
    if (p.project_kind == 1 && p.flow_mode != 1) {
        d.params.unit_supply = p.unit_supply;
        d.params.max_peak_ratio = p.max_peak_ratio;
        d.params.peak_table_rows = static_cast<int>(p.peak_table.size());
        d.params.peak_table_pop.dim(d.params.peak_table_rows);
        d.params.peak_table_ratio.dim(d.params.peak_table_rows);
        for (int i = 1; i <= d.params.peak_table_rows; ++i) {
            d.params.peak_table_pop(i) = p.peak_table[static_cast<size_t>(i - 1)].first;
            d.params.peak_table_ratio(i) = p.peak_table[static_cast<size_t>(i - 1)].second;
        }
    }
    if (p.project_kind == 2) {
        d.params.sprinkling_factor = p.sprinkling_factor;
        d.params.pipe_water_flag = p.pipe_water_flag;
        d.params.secondary_count = static_cast<int>(p.secondary.size());
        d.params.soil_count = static_cast<int>(p.soil_names.size());
        // For kind 2, the factor, flag and counts are always set. The soil and secondary tables
        // are dimensioned and filled only when flow_mode is not 1.
        if (p.flow_mode != 1) {
            d.params.soil_name.dim(d.params.soil_count);
            d.params.puddling_depth.dim(d.params.soil_count);
            d.params.management_depth.dim(d.params.soil_count);
            d.params.ordinary_depth.dim(d.params.soil_count);
            d.params.secondary_node.dim(d.params.secondary_count);
            d.params.secondary_flow.dim(d.params.secondary_count, cases);
            for (int t = 1; t <= d.params.soil_count; ++t) {
                const size_t i = static_cast<size_t>(t - 1);
                d.params.soil_name(t) = p.soil_names[i];
                d.params.puddling_depth(t) = p.puddling_depth[i];
                d.params.management_depth(t) = p.management_depth[i];
                d.params.ordinary_depth(t) = p.ordinary_depth[i];
            }
            for (int k = 1; k <= d.params.secondary_count; ++k) {
                d.params.secondary_node(k) = p.secondary[static_cast<size_t>(k - 1)].first;
                const auto& f = p.secondary[static_cast<size_t>(k - 1)].second;
                // Flows past the end of a secondary node's vector are left unset, and entries
                // beyond the case count are ignored.
                for (int c = 1; c <= cases && c <= static_cast<int>(f.size()); ++c)
                    d.params.secondary_flow(k, c) = f[static_cast<size_t>(c - 1)];
            }
        }
    }
    // dimension_tables runs only after the control counts and parameters above are in place. The
    // section name held in run.in is then cleared.
    dimension_tables(run);
    run.in.section.clear();
    d.control.project_name = p.name;
    for (int c = 1; c <= cases; ++c) d.control.case_name(c) = case_name_of(p, c);
    // Catalogue types are loaded when the project is not kind 1, or when it is kind 1 and lists
    // types. type_c is copied only for kinds other than 1.
    if (p.project_kind != 1 || T > 0) {
        d.catalogue.type_dmin.dim(T);
        d.catalogue.type_dmax.dim(T);
        for (int t = 1; t <= T; ++t) {
            const size_t i = static_cast<size_t>(t - 1);
            d.catalogue.pipe_type_name(t) = p.type_names[i];
            if (p.project_kind != 1) d.catalogue.type_c(t) = p.type_c[i];
            d.catalogue.type_dmin(t) = p.type_dmin[i];
            d.catalogue.type_dmax(t) = p.type_dmax[i];
        }
    }
    std::vector<std::vector<float>> prices;
    for (const auto& row : p.prices) prices.emplace_back(row.begin(), row.end());
    fill_size_table(d, prices);
    // In diameter mode 0 each price row needs a band_min and a band_max entry, and each case needs
    // a provisional diameter and gradient. at() throws std::out_of_range when the Project gives
    // fewer.
    if (p.diameter_mode == 0) {
        std::vector<std::pair<float, float>> bands;
        for (size_t s = 0; s < p.prices.size(); ++s)
            bands.emplace_back(p.band_min.at(s), p.band_max.at(s));
        fill_size_bands(d, bands);
        for (int c = 1; c <= cases; ++c) {
            d.catalogue.prov_diam(c) = p.prov_diam.at(static_cast<size_t>(c - 1));
            d.catalogue.prov_gradient(c) = p.prov_gradient.at(static_cast<size_t>(c - 1));
        }
    }
    // network records
    const int N = static_cast<int>(p.records.size());
    // Records fill links 1..N in order. Each of the three successor slots counts toward
    // section_count only when its diameter is above 0, so a record with two pipes adds 2.
    for (int i = 1; i <= N; ++i) {
        const NetRecord& r = p.records[static_cast<size_t>(i - 1)];
        d.network.link_node(i) = r.node;
        for (int j = 1; j <= 3; ++j) {
            const size_t s = static_cast<size_t>(j - 1);
            d.network.link_succ(i, j) = r.succ[s];
            d.network.link_diam(i, j) = r.diam[s];
            d.network.link_length(i, j) = r.length[s];
            d.network.link_type(i, j) = form_b(p) ? r.type[s].value : 0;
            if (r.diam[s] > 0) d.network.section_count += 1;
        }
        d.network.link_in_count(i) = r.in_count;
        d.network.link_out_count(i) = r.out_count;
    }
    // Slot N + 1, past the last record, gets the node name "E". This means link_node needs room
    // for N + 1 entries.
    d.network.link_node(N + 1) = "E";
    d.network.node_count = static_cast<float>(N);
    // loop list
    for (int i = 1; i <= N; ++i) d.loops.node_name(i) = d.network.link_node(i);
    const int L = static_cast<int>(p.loops.size());
    d.loops.loop_count = L;
    // These three tables get fixed sizes (1000, 1000, 500). The per-loop tables that follow take
    // L.
    d.loops.loop_list.dim(1000);
    d.loops.loop_nodes.dim(1000);
    d.loops.loop_entry_count.dim(500);
    d.loops.loop_sec_count.dim(L);
    d.loops.loop_id.dim(L);
    d.loops.open_route.dim(L);
    int S = 0;
    // A list of k names gives k - 1 sections, because a closed loop repeats its first name: {1, 2,
    // 5, 4, 1} has 5 entries and 4 sections. S ends as the largest section count and sizes the L
    // by S tables.
    for (int l = 1; l <= L; ++l) {
        const auto& nodes = p.loops[static_cast<size_t>(l - 1)];
        d.loops.loop_entry_count(l) = static_cast<float>(nodes.size());
        d.loops.loop_sec_count(l) = static_cast<float>(nodes.size()) - 1;
        d.loops.loop_id(l) = static_cast<float>(l);
        S = std::max(S, static_cast<int>(nodes.size()) - 1);
    }
    d.loops.max_loop_secs = static_cast<float>(S);
    d.loops.loop_from.dim(L, S);
    d.loops.loop_to.dim(L, S);
    d.loops.loop_dir.dim(L, S);
    d.loops.loop_sec_no.dim(L, S);
    d.loops.in_sec_no.dim(N, 3);
    d.loops.out_sec_no.dim(N, 3);
    for (auto* t :
         {&d.network.node_gh, &d.network.node_soil, &d.network.node_present, &d.network.node_future,
          &d.network.node_days, &d.network.node_hydrant, &d.network.node_misc})
        t->dim(N);
    d.network.node_case_flow.dim(N, cases);
    d.network.misc_supply.dim(N, d.control.misc_kind_count);
    d.network.misc_qty.dim(N, d.control.misc_kind_count);
    d.network.misc_name.dim(d.control.misc_kind_count);
    d.network.misc_unit.dim(d.control.misc_kind_count);
    for (int l = 1; l <= L; ++l) {
        const auto& nodes = p.loops[static_cast<size_t>(l - 1)];
        const int n = static_cast<int>(nodes.size()) - 1;
        // Section k runs from the k-th name to the one after it.
        for (int k = 1; k <= n; ++k) {
            d.loops.loop_from(l, k) = nodes[static_cast<size_t>(k - 1)];
            d.loops.loop_to(l, k) = nodes[static_cast<size_t>(k)];
        }
        // open_route is 1 when the last section does not end at the first name, that is, when the
        // list does not repeat its first name. A list of fewer than two names gives 0.
        d.loops.open_route(l) =
            n >= 1 && d.loops.loop_to(l, n) != d.loops.loop_from(l, 1) ? 1.0f : 0.0f;
    }
    // node data
    for (int i = 1; i <= N && i <= static_cast<int>(p.nodes.size()); ++i) {
        const NodeData& n = p.nodes[static_cast<size_t>(i - 1)];
        // The two blocks are not exclusive. flow_mode 1 fills only the given flows, 0 fills only
        // the computed-demand fields, and any other mode fills both.
        if (p.flow_mode != 1) {
            d.loops.node_name(i) = n.name;
            d.network.node_present(i) = n.present;
            d.network.node_gh(i) = n.gh;
            if (p.project_kind == 2) {
                // A positive agricultural day is stored one higher, so day 3 becomes 4. A node
                // with an area but soil 0 gets soil 1.
                d.network.node_days(i) = n.days > 0 ? n.days + 1 : n.days.value;
                d.network.node_soil(i) = n.present > 0 && n.soil == 0 ? 1.0f : n.soil.value;
            } else {
                d.network.node_future(i) = n.future;
                d.network.node_hydrant(i) = n.hydrant;
                d.network.node_days(i) = n.days;
            }
        }
        if (p.flow_mode != 0) {
            d.loops.node_name(i) = n.name;
            d.network.node_gh(i) = n.gh;
            for (int c = 1; c <= cases && c <= static_cast<int>(n.case_flow.size()); ++c)
                d.network.node_case_flow(i, c) = n.case_flow[static_cast<size_t>(c - 1)];
        }
    }
    // miscellaneous supply and adjustment nodes
    if (p.flow_mode != 1) {
        // Miscellaneous supply is loaded only when flow_mode is not 1.
        for (int k = 1; k <= d.control.misc_kind_count; ++k) {
            d.network.misc_name(k) = p.misc_kinds[static_cast<size_t>(k - 1)].first;
            d.network.misc_unit(k) = p.misc_kinds[static_cast<size_t>(k - 1)].second;
        }
        for (int i = 1; i <= N && i <= static_cast<int>(p.nodes.size()); ++i) {
            const NodeData& n = p.nodes[static_cast<size_t>(i - 1)];
            for (int k = 1; k <= d.control.misc_kind_count; ++k) {
                d.network.misc_qty(i, k) = k <= static_cast<int>(n.misc_qty.size())
                                               ? n.misc_qty[static_cast<size_t>(k - 1)].value
                                               : 0;
                // Each kind's supply is qty times the unit (L/day) over 10, rounded half up, then
                // divided by 100. For example, qty 12 at 250 gives floor(300 + 0.5) / 100 = 3.00.
                // node_misc adds these onto its current value, summing in double.
                d.network.misc_supply(i, k) =
                    static_cast<float>(std::floor(static_cast<double>(d.network.misc_qty(i, k)) *
                                                      d.network.misc_unit(k) / 10 +
                                                  0.5) /
                                       100);
                d.network.node_misc(i) = static_cast<float>(
                    static_cast<double>(d.network.node_misc(i)) + d.network.misc_supply(i, k));
            }
        }
    }
    // Adjustment nodes are loaded whatever the project kind or flow mode.
    d.devices.adjust_node.dim(d.control.adjust_count);
    d.devices.adjust_head.dim(d.control.adjust_count);
    for (int k = 1; k <= d.control.adjust_count; ++k) {
        d.devices.adjust_node(k) = p.adjust[static_cast<size_t>(k - 1)].first;
        d.devices.adjust_head(k) = p.adjust[static_cast<size_t>(k - 1)].second;
    }
}

// succ must hold at most three names, the size of the record's arrays. For each named slot, the
// diameter defaults to 0, the length to 100 and the type to 0 when its vector is shorter.
NetRecord net_record(std::string node, std::vector<std::string> succ, std::vector<float> diam,
                     float ins, float outs, std::vector<float> length, std::vector<float> type) {
    NetRecord r;
    r.node = std::move(node);
    for (size_t j = 0; j < succ.size(); ++j) {
        r.succ[j] = succ[j];
        r.diam[j] = j < diam.size() ? diam[j] : 0;
        r.length[j] = j < length.size() ? length[j] : 100;
        r.type[j] = j < type.size() ? type[j] : 0;
    }
    r.in_count = ins;
    r.out_count = outs;
    return r;
}

// case_flow[0] is case 1.
NodeData flow_node(std::string name, std::vector<float> case_flow) {
    NodeData n;
    n.name = std::move(name);
    n.case_flow.assign(case_flow.begin(), case_flow.end());
    return n;
}

}  // namespace pna::test
