/*
 * Writes a Project back as a data file. ProjectFileWriter emits the sections through
 * DataFileWriter in reading order, one method per group, and each section appears only under the
 * same control conditions the reader uses to expect it. Every count that sizes a later section is
 * written from the size of the vector that section is written from, so a count and its list cannot
 * disagree. Numbers go out as their kept text, or, when there is none, in shortest form.
 */
#include "model/project_file.h"

#include <charconv>

#include "model/data_file_writer.h"
#include "model/project_rules.h"

namespace pna {

template <>
std::string Written<float>::field() const {
    // Text kept from reading wins, so a value read and written back unchanged keeps its exact
    // spelling.
    if (!text.empty()) return text;
    char buf[32];
    // Without a format argument, to_chars gives the shortest text that reads back as the same
    // float; 32 chars is more than that needs.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

template <>
std::string Written<int>::field() const {
    return text.empty() ? std::to_string(value) : text;
}

std::string text_field(const std::string& text) {
    // A leading or trailing blank needs quotes as well, since the reader keeps such blanks only
    // inside quotes.
    const bool quote = text.find(',') != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    return quote ? "\"" + text + "\"" : text;
}

std::string Project::case_name(int c) const {
    // Given names are used first; cases past their end get defaults. An agricultural case 3
    // becomes "2日" and a water supply case 2 becomes "火1", since case 1 is the ordinary or normal
    // case.
    if (c <= static_cast<int>(case_names.size())) return case_names[static_cast<size_t>(c - 1)];
    if (c == 1) return kind() == ProjectKind::Agricultural ? "普通期" : "平常時";
    return kind() == ProjectKind::Agricultural ? std::to_string(c - 1) + "日"
                                               : "火" + std::to_string(c - 1);
}

bool Project::records_have_types() const {
    return records_have_type_columns(kind(), static_cast<int>(type_names.size()));
}

namespace {

template <class T>
std::vector<std::string> fields_of(const std::vector<Written<T>>& v) {
    std::vector<std::string> f;
    for (const auto& x : v) f.push_back(x.field());
    return f;
}

// The sections of a project, each a step of its own.
class ProjectFileWriter {
  public:
    ProjectFileWriter(const Project& p, const std::string& line_end) : p_(p), w_(line_end) {}

    // The call order is the reading order; a section written out of place would be read as the
    // wrong section.
    std::string write() {
        if (!p_.title.empty()) w_.title(p_.title);
        control_records();
        demand_parameters();
        names();
        pipe_catalogue();
        network_records();
        loop_list();
        node_sections();
        misc_and_adjust();
        return w_.take();
    }

  private:
    // Counts come from sizes, not stored fields, so they match the rows written.
    std::string count(size_t n) { return std::to_string(n); }
    void list_section(DataSection s, const std::vector<WrittenReal>& v) {
        w_.section(s);
        w_.record(fields_of(v));
    }

    void control_records() {
        w_.section(DataSection::ControlRecord1);
        // The pipe type count is the number of type names and the size count is the number of
        // price rows.
        w_.record({p_.project_kind.field(), count(p_.type_names.size()), count(p_.prices.size()),
                   p_.flow_mode.field(), p_.diameter_mode.field(), p_.sizing_min_diam.field(),
                   p_.min_diam.field(), p_.progress_detail.field(), p_.print_selection.field(),
                   p_.statement_flag.field(), p_.check_flag.field(), p_.piping_code,
                   p_.output_dest.field()});
        w_.section(DataSection::ControlRecord2);
        w_.record({p_.closure_tol.field(), p_.high_water_level.field(), p_.low_water_level.field(),
                   p_.case_count.field(), count(p_.misc_kinds.size()), count(p_.adjust.size())});
    }

    void demand_parameters() {
        // The water supply parameters and peak table are written only when flow mode is not 1; the
        // peak row count is the table's size.
        if (p_.kind() == ProjectKind::WaterSupply && p_.flow_mode != 1) {
            w_.section(DataSection::WaterSupplyParameters);
            w_.record(
                {p_.unit_supply.field(), p_.max_peak_ratio.field(), count(p_.peak_table.size())});
            w_.section(DataSection::PeakRatios);
            for (const auto& [pop, ratio] : p_.peak_table) w_.record({pop.field(), ratio.field()});
        }
        if (p_.kind() != ProjectKind::Agricultural) return;
        w_.section(DataSection::AgriculturalParameters);
        w_.record({p_.sprinkling_factor.field(), p_.pipe_water_flag.field(),
                   count(p_.secondary.size()), count(p_.soil_names.size())});
        // The soil names and depth lists appear only when flow mode is not 1; the soil count above
        // is written in either case.
        if (p_.flow_mode != 1) {
            w_.section(DataSection::SoilNames);
            w_.record(p_.soil_names);
            list_section(DataSection::PuddlingDepth, p_.puddling_depth);
            list_section(DataSection::ManagementDepth, p_.management_depth);
            list_section(DataSection::OrdinaryDepth, p_.ordinary_depth);
        }
        // When there are no secondary sources the section is left out entirely, and its count
        // above is 0.
        if (p_.secondary.empty()) return;
        w_.section(DataSection::SecondarySources);
        for (const auto& [node, flows] : p_.secondary) {
            std::vector<std::string> f{node};
            for (const auto& x : flows) f.push_back(x.field());
            w_.record(f);
        }
    }

    void names() {
        w_.section(DataSection::Names);
        std::vector<std::string> f{p_.name};
        // cases() counts the ordinary period for an agricultural project, so names follow the full
        // case count.
        for (int c = 1; c <= p_.cases(); ++c) f.push_back(p_.case_name(c));
        w_.record(f);
    }

    void pipe_catalogue() {
        if (p_.records_have_types()) {
            w_.section(DataSection::PipeTypeNames);
            w_.record(p_.type_names);
            // A water supply file has no pipe type C section; only the other kinds write one.
            if (p_.kind() != ProjectKind::WaterSupply)
                list_section(DataSection::PipeTypeC, p_.type_c);
            list_section(DataSection::PipeTypeMinDiameter, p_.type_dmin);
            list_section(DataSection::PipeTypeMaxDiameter, p_.type_dmax);
        }
        w_.section(DataSection::UnitPrices);
        for (const auto& row : p_.prices) w_.record(fields_of(row));
        // The band and provisional sections are read only at diameter mode 0.
        if (p_.diameter_mode != 0) return;
        list_section(DataSection::BandMinimum, p_.band_min);
        list_section(DataSection::BandMaximum, p_.band_max);
        list_section(DataSection::ProvisionalDiameter, p_.prov_diam);
        list_section(DataSection::ProvisionalGradient, p_.prov_gradient);
    }

    void network_records() {
        const bool types = p_.records_have_types();
        w_.section(DataSection::NetworkRecords);
        for (const NetRecord& r : p_.records) {
            // One record has node, three successors, three diameters and three lengths, then in
            // and out counts: 12 fields, or 15 with the three type columns.
            std::vector<std::string> f{r.node, r.succ[0], r.succ[1], r.succ[2]};
            for (const auto& x : r.diam) f.push_back(x.field());
            for (const auto& x : r.length) f.push_back(x.field());
            if (types)
                for (const auto& x : r.type) f.push_back(x.field());
            f.push_back(r.in_count.field());
            f.push_back(r.out_count.field());
            w_.record(f);
        }
        // The "E" record carries the full number of fields.
        std::vector<std::string> end(types ? 15 : 12, "0");
        end[0] = "E";
        // The successor fields are left blank in the end record; the remaining fields are 0.
        end[1] = end[2] = end[3] = "";
        w_.record(end);
    }

    void loop_list() {
        w_.section(DataSection::LoopList);
        for (size_t l = 0; l < p_.loops.size(); ++l) {
            // A blank record goes between loops, and the list is ended by a lone "E".
            if (l) w_.record({""});
            w_.record(p_.loops[l]);
        }
        w_.record({"E"});
    }

    void node_sections() {
        if (p_.flow_mode != 1) {
            w_.section(DataSection::NodeData);
            for (const NodeData& n : p_.nodes) {
                if (p_.kind() == ProjectKind::Agricultural)
                    w_.record(
                        {n.name, n.present.field(), n.gh.field(), n.days.field(), n.soil.field()});
                else
                    w_.record({n.name, n.present.field(), n.future.field(), n.hydrant.field(),
                               n.gh.field(), n.days.field()});
            }
        }
        // Flow mode 0 writes node data only, 1 writes flows only, and any other mode writes both.
        if (p_.flow_mode == 0) return;
        w_.section(DataSection::NodeFlows);
        for (const NodeData& n : p_.nodes) {
            std::vector<std::string> f{n.name, n.gh.field()};
            for (int c = 1; c <= p_.cases(); ++c)
                f.push_back(c <= static_cast<int>(n.case_flow.size())
                                ? n.case_flow[static_cast<size_t>(c - 1)].field()
                                : "0");
            w_.record(f);
        }
    }

    void misc_and_adjust() {
        // Misc kinds and the per-node quantities go together; with flow mode 1 or no kinds,
        // neither is written.
        if (p_.flow_mode != 1 && !p_.misc_kinds.empty()) {
            w_.section(DataSection::MiscKinds);
            for (const auto& [name, unit] : p_.misc_kinds) w_.record({name, unit.field()});
            w_.section(DataSection::MiscPerNode);
            for (const NodeData& n : p_.nodes) {
                std::vector<std::string> f{n.name};
                for (size_t k = 0; k < p_.misc_kinds.size(); ++k)
                    f.push_back(k < n.misc_qty.size() ? n.misc_qty[k].field() : "0");
                w_.record(f);
            }
        }
        // An empty adjustment list writes no section, matching its count of 0.
        if (p_.adjust.empty()) return;
        w_.section(DataSection::AdjustNodes);
        for (const auto& [node, head] : p_.adjust) w_.record({node, head.field()});
    }

    const Project& p_;
    DataFileWriter w_;
};

}  // namespace

std::string write_project_file(const Project& p, const std::string& line_end) {
    // The writer lives only for this call, holding the project by reference while it writes.
    return ProjectFileWriter(p, line_end).write();
}

}  // namespace pna
