// Demand parameters: water-supply unit supply and hourly peak ratios, or the
// agricultural sprinkling factor, soils and secondary sources.
#include "input/demand_parameters.h"

#include "model/data_layout.h"
#include "model/run.h"

namespace pna {

namespace {
// The two diameter limits of control record 1 from millimetres to metres.
void limits_to_metres(Tables& d) {
    // Each value is divided in double and stored back as float, e.g. 75 mm becomes 0.075 m.
    d.control.min_diam = static_cast<float>(static_cast<double>(d.control.min_diam) / 1000);
    d.control.sizing_min_diam =
        static_cast<float>(static_cast<double>(d.control.sizing_min_diam) / 1000);
}
}  // namespace

// read_water_supply_parameters: water-supply parameters and hourly peak ratio table.
void read_water_supply_parameters(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    // Both parameter readers convert the limits before anything else, so they are in metres even
    // when flow mode 1 returns without reading a section.
    limits_to_metres(d);
    // Flow mode 1 reads neither the water-supply parameters nor the peak ratio table.
    if (d.control.flow_mode == 1) return;

    begin_section(in, DataSection::WaterSupplyParameters);
    d.params.unit_supply = in.read_int();
    d.params.max_peak_ratio = in.read_real();
    d.params.peak_table_rows = in.read_int();
    if (d.control.check_flag != 0) {
        out.put_progress("    給    最    時");
        out.put_progress("    水    大    比");
        out.put_progress(fmt_right("#####0", d.params.unit_supply) +
                         fmt_right("##0.#0", d.params.max_peak_ratio) +
                         fmt_right("#####0", d.params.peak_table_rows));
        out.put_blank_progress();
    }

    // Both tables are sized by the row count just read. A count of 0 leaves them empty, and the
    // loop below reads nothing.
    d.params.peak_table_pop.dim(d.params.peak_table_rows);
    d.params.peak_table_ratio.dim(d.params.peak_table_rows);
    begin_section(in, DataSection::PeakRatios);
    for (int r = 1; r <= d.params.peak_table_rows; ++r) {
        // Each row gives a population followed by its peak ratio, interleaved in the file.
        d.params.peak_table_pop(r) = in.read_real();
        d.params.peak_table_ratio(r) = in.read_real();
    }
    if (d.control.check_flag != 0) {
        out.put_progress("    人口    時間比 ");
        for (int r = 1; r <= d.params.peak_table_rows; ++r)
            out.put_progress(" " + fmt_right("####0.0", d.params.peak_table_pop(r)) + "   " +
                             fmt_right("####0.0", d.params.peak_table_ratio(r)));
        out.put_progress(" ");
    }
}

// read_agricultural_parameters: agricultural parameters, soils and secondary sources.
void read_agricultural_parameters(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    // The increase comes before any table is sized, so every per-case table and loop below uses
    // the larger count. For example, 3 rotation days give 4 cases: case 1 is the ordinary period
    // and cases 2 to 4 are days 1 to 3.
    d.control.case_count += 1;  // case 1 is the ordinary period, the rotation days follow
    limits_to_metres(d);

    begin_section(in, DataSection::AgriculturalParameters);
    d.params.sprinkling_factor = in.read_real();
    d.params.pipe_water_flag = in.read_int();
    d.params.secondary_count = in.read_int();
    d.params.soil_count = in.read_int();
    if (d.control.check_flag != 0) {
        out.put_progress("      散   管   副   土  ");
        out.put_progress("      水   水   水   壌  ");
        out.put_blank_progress();
        out.put_progress(fmt_right("####0.#0", d.params.sprinkling_factor) +
                         fmt_right("####0", d.params.pipe_water_flag) + "　" +
                         fmt_right("##0", d.params.secondary_count) + "　" +
                         fmt_right("##0", d.params.soil_count));
        out.put_blank_progress();
        out.put_blank_progress();
    }

    // The demand stage uses the secondary sources whatever the flow mode, so
    // their tables exist whenever the file has sources.
    if (d.control.flow_mode != 1 || d.params.secondary_count > 0) {
        d.params.secondary_node.dim(d.params.secondary_count);
        d.params.secondary_flow.dim(d.params.secondary_count, d.control.case_count);
    }
    // With flow mode 1 the four soil sections are not read at all, and the soil tables are never
    // sized.
    if (d.control.flow_mode != 1) {
        d.params.soil_name.dim(d.params.soil_count);
        d.params.puddling_depth.dim(d.params.soil_count);
        d.params.management_depth.dim(d.params.soil_count);
        d.params.ordinary_depth.dim(d.params.soil_count);
        begin_section(in, DataSection::SoilNames);
        // Each of the four soil sections holds exactly soil_count values, in the same soil order.
        for (int t = 1; t <= d.params.soil_count; ++t) d.params.soil_name(t) = in.read_text();
        begin_section(in, DataSection::PuddlingDepth);
        for (int t = 1; t <= d.params.soil_count; ++t) d.params.puddling_depth(t) = in.read_real();
        begin_section(in, DataSection::ManagementDepth);
        for (int t = 1; t <= d.params.soil_count; ++t)
            d.params.management_depth(t) = in.read_real();
        begin_section(in, DataSection::OrdinaryDepth);
        for (int t = 1; t <= d.params.soil_count; ++t) d.params.ordinary_depth(t) = in.read_real();
        if (d.control.check_flag != 0) {
            const int n = d.params.soil_count;
            // The echo gives each depth table as one row, with one column per soil under the soil
            // names.
            out.put_progress(row_line("   土壌名　　　       ", n,
                                      [&](int t) { return pad_right(7, d.params.soil_name(t)); }));
            auto depths = [&](const char* heading, const Table<float>& depth) {
                out.put_progress(row_line(
                    heading, n, [&](int t) { return fmt_right("######0"_mask, depth(t)); }));
            };
            depths("   代かき減水深  ", d.params.puddling_depth);
            depths("   管理　減水深  ", d.params.management_depth);
            depths("   普通期減水深  ", d.params.ordinary_depth);
        }
    }

    // Without secondary sources their section is not read.
    if (d.params.secondary_count == 0) return;
    begin_section(in, DataSection::SecondarySources);
    for (int s = 1; s <= d.params.secondary_count; ++s) {
        // Each source row is a node name followed by one flow per case, the ordinary period first.
        d.params.secondary_node(s) = in.read_text();
        for (int c = 1; c <= d.control.case_count; ++c)
            d.params.secondary_flow(s, c) = in.read_real();
    }
    if (d.control.check_flag == 0) return;
    out.put_blank_progress();
    out.put_progress("    節点            副水源水量");
    std::string heading = "            普通期";
    // The heading labels match the flow columns: with 4 cases, 普通期 and then days 1, 2 and 3.
    for (int k = 1; k <= d.control.case_count - 1; ++k) heading += fmt_right("#####0", k) + "日";
    out.put_progress(heading);
    out.put_blank_progress();
    for (int s = 1; s <= d.params.secondary_count; ++s) {
        std::string line = "    " + pad_right(6, d.params.secondary_node(s));
        for (int c = 1; c <= d.control.case_count; ++c)
            line += fmt_right("####0.#0", d.params.secondary_flow(s, c));
        out.put_progress(line);
    }
}

}  // namespace pna
