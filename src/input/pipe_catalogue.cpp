// The pipe catalogue: pipe types, unit prices and the sizing data.
#include "input/pipe_catalogue.h"

#include "model/data_layout.h"
#include "model/run.h"

namespace pna {

// read_pipe_types: pipe type names, C values, type diameter ranges.
void read_pipe_types(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    const int types = d.control.pipe_type_count;
    // These two tables are sized here by the pipe type count; the other catalogue tables are sized
    // in dimension_tables.
    d.catalogue.type_dmin.dim(types);
    d.catalogue.type_dmax.dim(types);

    begin_section(in, DataSection::PipeTypeNames);
    for (int t = 1; t <= types; ++t) d.catalogue.pipe_type_name(t) = in.read_text();
    // Names and diameter ranges echo under any nonzero check_flag; C values only under 1.
    if (d.control.check_flag != 0) {
        std::string line = "    管  種       ";
        for (int t = 1; t <= types; ++t) line += pad_right(7, d.catalogue.pipe_type_name(t));
        out.put_progress(line);
        out.put_blank_progress();
    }

    // Water-supply projects use one C for every pipe: no C values in the file.
    if (d.control.kind() != ProjectKind::WaterSupply) {
        begin_section(in, DataSection::PipeTypeC);
        // type_c is dimensioned to 10 in dimension_tables while indices run to pipe_type_count.
        for (int t = 1; t <= types; ++t) d.catalogue.type_c(t) = in.read_real();
        if (d.control.check_flag == 1) {
            std::string line = "    Ｃ  値   ";
            for (int t = 1; t <= types; ++t) line += fmt_right("######0", d.catalogue.type_c(t));
            out.put_progress(line);
        }
    }

    // Minimum and maximum diameters are two separate sections, each a row of one value per type.
    begin_section(in, DataSection::PipeTypeMinDiameter);
    for (int t = 1; t <= types; ++t) d.catalogue.type_dmin(t) = in.read_real();
    begin_section(in, DataSection::PipeTypeMaxDiameter);
    for (int t = 1; t <= types; ++t) d.catalogue.type_dmax(t) = in.read_real();
    if (d.control.check_flag != 0) {
        std::string line = "      ＤMin  ";
        for (int t = 1; t <= types; ++t) line += fmt_right("######0", d.catalogue.type_dmin(t));
        out.put_progress(line);
        line = "      ＤMax  ";
        for (int t = 1; t <= types; ++t) line += fmt_right("######0", d.catalogue.type_dmax(t));
        out.put_progress(line);
    }
}

// read_unit_prices: unit-price table, echoed whatever the input check says.
void read_unit_prices(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    const int types = d.control.pipe_type_count;
    begin_section(in, DataSection::UnitPrices);
    for (int s = 1; s <= d.control.size_count; ++s) {
        d.catalogue.size_diam(s) = in.read_real();
        // Each size row is a diameter, then types+1 prices, where column 0 is for no pipe type.
        // For example, 2 types give a diameter and 3 prices.
        for (int t = 0; t <= types; ++t) d.catalogue.unit_price(s, t) = in.read_real();
    }

    out.put_blank_progress();
    out.put_blank_progress();
    out.put_progress("  口 径  管種なし   管種１  管種２   管種３　");
    // The name row starts at index 0, matching the no-type price column.
    if (types != 0) {
        std::string line = blanks(11);
        for (int t = 0; t <= types; ++t) line += pad_right(8, d.catalogue.pipe_type_name(t));
        out.put_progress(line);
    }
    // The table has columns for at most four pipe types.
    if (types <= 4) {
        // With more than four types the prices are still read, but only the headings are printed.
        for (int s = 1; s <= d.control.size_count; ++s) {
            std::string line = fmt_right("####,##0", d.catalogue.size_diam(s));
            for (int t = 0; t <= types; ++t)
                line += fmt_right("####,##0", d.catalogue.unit_price(s, t));
            out.put_progress(line);
        }
    }
    out.put_blank_progress();
    out.put_blank_progress();
}

// read_sizing_data: size bands and the provisional diameter and gradient per case.
void read_sizing_data(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    OutputChannel& out = run.out;
    // With sizing_flag 0 none of the sizing sections are read; only the closing blank lines and
    // confirmation remain.
    if (d.control.sizing_flag != 0) {
        begin_section(in, DataSection::BandMinimum);
        for (int s = 1; s <= d.control.size_count; ++s)
            d.catalogue.size_band_min(s) = in.read_real();
        if (d.control.check_flag == 1) {
            std::string line = "      Ｄmin";
            for (int s = 1; s <= d.control.size_count; ++s)
                line += fmt_right("####0", d.catalogue.size_band_min(s));
            out.put_progress(line);
        }
        begin_section(in, DataSection::BandMaximum);
        for (int s = 1; s <= d.control.size_count; ++s)
            d.catalogue.size_band_max(s) = in.read_real();
        if (d.control.check_flag == 1) {
            std::string line = "      Ｄmax";
            for (int s = 1; s <= d.control.size_count; ++s)
                line += fmt_right("####0", d.catalogue.size_band_max(s));
            out.put_progress(line);
            out.put_blank_progress();
        }
        begin_section(in, DataSection::ProvisionalDiameter);
        // prov_diam and prov_gradient are dimensioned to 20 in dimension_tables and indexed by
        // case.
        for (int c = 1; c <= d.control.case_count; ++c) d.catalogue.prov_diam(c) = in.read_real();
        out.put_blank_progress();
        begin_section(in, DataSection::ProvisionalGradient);
        for (int c = 1; c <= d.control.case_count; ++c)
            d.catalogue.prov_gradient(c) = in.read_real();
        out.put_blank_progress();
        // With check_flag 0 this returns before the closing confirmation, which then runs only
        // when sizing_flag is 0 or check_flag is nonzero.
        if (d.control.check_flag == 0) return;

        std::string line;
        if (d.control.kind() == ProjectKind::Agricultural) {
            line = "             普通";
            for (int k = 1; k <= d.control.case_count - 1; ++k) line += fmt_right("###0", k) + "日";
        } else {
            line = "             平常";
            for (int k = 1; k <= d.control.case_count - 1; ++k) line += "   火" + fmt_right("0", k);
        }
        out.put_progress(line);
        const int cases = d.control.case_count;
        out.put_progress(row_line("   　仮口径", cases, [&](int c) {
            return fmt_right("#####0"_mask, d.catalogue.prov_diam(c));
        }));
        out.put_progress(row_line("   　仮勾配", cases, [&](int c) {
            return fmt_right("###0.0"_mask, d.catalogue.prov_gradient(c));
        }));
        for (int i = 0; i < 3; ++i) out.put_blank_progress();
        // The warning looks only at the last case's gradient. Check flags other than 0 and 1 reach
        // here but skip it.
        if (d.control.check_flag == 1 && d.catalogue.prov_gradient(d.control.case_count) == 0)
            out.put_progress("   警告   ********** 仮動水勾配が足りません **********");
    }
    out.put_blank_progress();
    out.put_blank_progress();
    out.confirm_continue();
}

}  // namespace pna
