/*
 * Builds the section list of a small data file whose control values come from a FileShape, adding
 * each optional section only when those values call for it, and joins the sections into CR LF
 * text, possibly cut short. Section names and header lines come from the data layout through
 * section_name and header_line, given a pna::FileShape translated from the test one, so the
 * generated headers follow the layout rather than a copy of it.
 */
#include "support/shaped_file.h"

#include "model/data_layout.h"

namespace pna::test {

namespace {
// Gives n copies of value joined by commas; n of 0 or less gives an empty string.
std::string list(int n, const std::string& value) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + value;
    return s;
}
// n values: the first, then n - 1 times the rest.
std::string values(int n, const std::string& first, const std::string& rest) {
    // For example, values(3, "130", "110") gives "130,110,110".
    return n <= 0 ? std::string() : first + (n > 1 ? "," + list(n - 1, rest) : std::string());
}
}  // namespace

std::vector<Section> shaped_file_sections(const FileShape& s) {
    const bool agri = s.kind == 2;
    // For kind 2 every per-case list has one column more than control record 2 states: cases 2
    // gives 3 columns.
    const int cases = agri ? s.cases + 1 : s.cases;
    // The shorter network-record form is used only for kind 1 with no pipe types.
    const bool form_b = !(s.kind == 1 && s.types == 0);
    std::vector<Section> v;
    // The section's name and header line as the layout gives them.
    const pna::FileShape shape{.kind = project_kind_of(s.kind),
                               .pipe_types = s.types,
                               .sizes = 2,
                               .flow_mode = s.flow,
                               .diameter_mode = s.dmode,
                               .cases = cases,
                               .misc_kinds = s.misc,
                               .adjust_nodes = s.adjust,
                               .secondary_sources = s.secondary,
                               .soils = s.kind == 2 ? 2 : 0};
    auto add = [&](DataSection section, std::vector<std::string> body) {
        v.push_back({section_name(section), {header_line(section, shape), "*"}, std::move(body)});
    };
    // The third field, 2, is the size count and matches the two unit-price rows below.
    add(DataSection::ControlRecord1,
        {std::to_string(s.kind) + "," + std::to_string(s.types) + ",2," + std::to_string(s.flow) +
         "," + std::to_string(s.dmode) + ",50,0,0,3,1," + std::to_string(s.check) + ",0,1"});
    // s.cases is written as given, not the agricultural count.
    add(DataSection::ControlRecord2, {"0.001,50,45," + std::to_string(s.cases) + "," +
                                      std::to_string(s.misc) + "," + std::to_string(s.adjust)});
    if (s.kind == 1 && s.flow != 1) {
        add(DataSection::WaterSupplyParameters, {"250,1.8,2"});
        add(DataSection::PeakRatios, {"0,2.0", "1000,1.3"});
    }
    if (agri) {
        add(DataSection::AgriculturalParameters, {"0.8,0," + std::to_string(s.secondary) + ",2"});
        if (s.flow != 1) {
            add(DataSection::SoilNames, {"SAND,CLAY"});
            add(DataSection::PuddlingDepth, {"150,120"});
            add(DataSection::ManagementDepth, {"20,15"});
            add(DataSection::OrdinaryDepth, {"10,8"});
        }
        if (s.secondary > 0) {
            std::vector<std::string> body;
            for (int k = 1; k <= s.secondary; ++k)
                body.push_back("2," + list(cases - 1, "1.5") + ",3.5");
            add(DataSection::SecondarySources, body);
        }
    }
    {
        std::string names = "P";
        for (int c = 1; c <= cases; ++c) names += ",C" + std::to_string(c);
        add(DataSection::Names, {names});
    }
    // Kind 2 with no types still gets these sections, with an empty names line. C values appear
    // only for kinds other than 1.
    if (s.kind != 1 || s.types > 0) {
        std::string names;
        for (int t = 1; t <= s.types; ++t) names += (t > 1 ? ",T" : "T") + std::to_string(t);
        add(DataSection::PipeTypeNames, {names});
        if (s.kind != 1) add(DataSection::PipeTypeC, {values(s.types, "130", "110")});
        add(DataSection::PipeTypeMinDiameter, {values(s.types, "0", "100")});
        add(DataSection::PipeTypeMaxDiameter, {values(s.types, "100", "1000")});
    }
    {
        // There is one price per type plus column 0, so two types give "100,5000,5001,5002".
        std::string r1 = "100", r2 = "150";
        for (int t = 0; t <= s.types; ++t) {
            r1 += "," + std::to_string(5000 + t);
            r2 += "," + std::to_string(7000 + t);
        }
        add(DataSection::UnitPrices, {r1, r2});
    }
    if (s.dmode == 0) {
        add(DataSection::BandMinimum, {"0,125"});
        add(DataSection::BandMaximum, {"125,175"});
        add(DataSection::ProvisionalDiameter, {list(cases, "100")});
        // The last case's gradient differs (3), so a test can tell the last column from the
        // others.
        add(DataSection::ProvisionalGradient, {list(cases - 1, "5") + ",3"});
    }
    if (form_b) {
        add(DataSection::NetworkRecords,
            {"1,2,,,150,0,0,100,0,0,1,0,0,0,1", "2,3,,,100,0,0,80,0,0,0,0,0,1,1",
             "3,,,,0,0,0,0,0,0,0,0,0,1,0", "E,,,,0,0,0,0,0,0,0,0,0,0,0"});
    } else {
        add(DataSection::NetworkRecords, {"1,2,,,150,0,0,100,0,0,0,1", "2,3,,,100,0,0,80,0,0,1,1",
                                          "3,,,,0,0,0,0,0,0,1,0", "E,,,,0,0,0,0,0,0,0,0"});
    }
    add(DataSection::LoopList, {"1,2,3", "E"});
    // Flow mode 2 writes both node data and node flows. Mode 0 writes only node data, and mode 1
    // only flows.
    if (s.flow != 1) {
        if (agri)
            add(DataSection::NodeData, {"1,0,30,0,0", "2,1000,25,0,1", "3,500,21.5,2,0"});
        else
            add(DataSection::NodeData, {"1,0,0,0,30,0", "2,100,10,0,25,0", "3,50,5,0,21.5,0"});
    }
    if (s.flow != 0) {
        add(DataSection::NodeFlows, {"1,30," + list(cases, "0"), "2,25," + list(cases, "1.5"),
                                     "3,21.5," + list(cases - 1, "1") + ",0.9"});
    }
    if (s.flow != 1 && s.misc > 0) {
        std::vector<std::string> kinds;
        for (int k = 1; k <= s.misc; ++k) kinds.push_back("K" + std::to_string(k) + ",250");
        add(DataSection::MiscKinds, kinds);
        add(DataSection::MiscPerNode,
            {"1," + list(s.misc, "0"), "2," + list(s.misc, "0"), "3," + list(s.misc, "3")});
    }
    // The valve at node 3 matches the adjust count of 1 written in control record 2.
    if (s.adjust > 0) add(DataSection::AdjustNodes, {"3,-35"});
    return v;
}

// Sections before cut are written in full. Section cut gets its header and its first keep_lines
// values, and later sections are dropped. For example, cut 2 and keep_lines 1 give sections 0 and
// 1 whole and section 2's header with one value line.
std::string join_sections(const std::vector<Section>& sections, size_t cut, size_t keep_lines) {
    std::string text;
    for (size_t i = 0; i < sections.size() && i <= cut; ++i) {
        for (const auto& l : sections[i].header) text += l + "\r\n";
        for (size_t k = 0; k < sections[i].body.size() && (i < cut || k < keep_lines); ++k)
            text += sections[i].body[k] + "\r\n";
    }
    return text;
}

}  // namespace pna::test
