// Reading a data file with the run's own readers, silently: a console that
// answers every question with "はい" and keeps nothing, the input echo turned
// off, no report, and every field recorded with its line.
#include "prep/check/quiet_read.h"

#include <cmath>
#include <map>
#include <new>
#include <set>
#include <stdexcept>

#include "input/reading_order.h"
#include "io/location.h"

namespace pna::prep {

namespace {

// Builds the console before the run because the run is constructed from it; both live behind
// unique_ptr, so moving the QuietRead moves only the pointers and the run's console stays where it
// was.
QuietRead start() {
    QuietRead r;
    r.console = std::make_unique<QuietConsole>();
    r.run = std::make_unique<Run>(*r.console);
    return r;
}

// Keeps what the input channel reads on past; the observer refers to r, so it
// is set where r stays put and taken away before r is returned.
void listen(QuietRead& r) {
    Run& run = *r.run;
    // Each warning is stored with the section the channel is in at the moment it is raised, not
    // the section where the problem began.
    run.in.on_warning = [&r, &run](int line, const std::string& what) {
        r.warnings.push_back({line, what, run.in.section});
    };
}

// The readers in file order, with the echo off once control record 1
// is read.
void read_all(QuietRead& r) {
    Run& run = *r.run;
    Tables& d = run.tables;
    // Every field is stored with the section name current when it is read; section_values later
    // splits the fields by that name and by the "*" that ends each header.
    run.in.on_field = [&r, &run](int line, const std::string& text) {
        r.fields.push_back({line, text, run.in.section});
    };
    try {
        read_data_file(run, {.after_control_record_1 = [&d] { d.control.check_flag = 0; },
                             .after_stage =
                                 [&r](ReadingStage stage) {
                                     // Each finished stage sets one flag. A throw part-way leaves
                                     // the flags of earlier stages true, so callers can use what
                                     // was read before the failure.
                                     switch (stage) {
                                         case ReadingStage::NetworkRecords:
                                             r.records_read = true;
                                             break;
                                         case ReadingStage::LoopList:
                                             r.loops_read = true;
                                             break;
                                         case ReadingStage::NodeData:
                                             r.nodes_read = true;
                                             break;
                                         case ReadingStage::MiscSupplyAndAdjustNodes:
                                             // complete is set only after the last stage; reading
                                             // the trailing fields comes after it.
                                             r.complete = true;
                                             break;
                                     }
                                 }});
        // Whatever follows the last section is read as well, so the checker can
        // tell values that no reader takes.
        run.in.section = kTrailingSection;
        while (!run.in.at_end()) run.in.read_text();
    } catch (const RunEnd&) {
        // RunEnd and bad_alloc get fixed texts and count as errors even when every section was
        // read.
        r.error = "読み取りが中断されました";
    } catch (const std::bad_alloc&) {
        r.error = "メモリが足りません";
    } catch (const std::exception& e) {
        // Any other exception counts only before complete is set. For example, a file whose
        // sections are all sound but whose trailing text makes read_text throw still has an empty
        // error.
        if (!r.complete) r.error = e.what();
    }
    if (!r.error.empty()) {
        // The line and section are taken from the channel as it stood when the exception left the
        // reader.
        r.error_line = run.in.line();
        r.error_section = run.in.section;
    }
    // Both observers hold a reference to r, which the caller moves on return, so they are cleared
    // before the channel is closed and r is handed back.
    run.in.on_field = nullptr;
    run.in.on_warning = nullptr;
    run.in.close();
}

}  // namespace

QuietRead read_quietly_text(const std::string& utf8_text) {
    QuietRead r = start();
    listen(r);
    // listen runs before open_text so that warnings raised while the text is opened are kept too.
    r.run->in.open_text(utf8_text);
    read_all(r);
    return r;
}

QuietRead read_quietly_file(const std::filesystem::path& path) {
    QuietRead r = start();
    // data_path is set before opening so the run's tables name the file even when opening fails.
    r.run->tables.data_path = path.string();
    listen(r);
    try {
        r.run->in.open(path);
    } catch (const std::exception& e) {
        // Only on_warning has been set at this point (on_field is set in read_all), so only it is
        // cleared. complete stays false and error_line stays 0.
        r.error = e.what();
        r.run->in.on_warning = nullptr;
        return r;
    }
    read_all(r);
    return r;
}

namespace {

// The values of every section: the fields after the "*" that ends its header.
std::map<std::string, std::vector<const FieldRec*>> section_values(const QuietRead& r) {
    // out holds pointers into r.fields, so it is valid only while r is alive and its fields are
    // not changed.
    std::map<std::string, std::vector<const FieldRec*>> out;
    std::set<std::string> open;
    for (const FieldRec& f : r.fields) {
        if (f.section == kTrailingSection) continue;
        // Fields before a section's first "*" are its header and are skipped. Fields "x", "*",
        // "3", "4" in one section give that section {"3", "4"}. A section with no "*" gets no
        // entry.
        if (!open.count(f.section)) {
            if (f.text == "*") open.insert(f.section);
            continue;
        }
        out[f.section].push_back(&f);
    }
    return out;
}

// The fields of one section, taken in reading order.
class Fields {
  public:
    // Holds only a reference to the vector, which must outlive this object; the vectors handed in
    // by of() live in ProjectReader::values_.
    explicit Fields(const std::vector<const FieldRec*>& v) : v_(v) {}
    bool more() const { return at_ < v_.size(); }
    // Past the end, peek, raw and text give an empty string and the number readers give 0 with
    // empty text, so a short section leaves the remaining items empty instead of throwing.
    const std::string& peek() const { return more() ? v_[at_]->text : empty(); }
    // A number item as written (a number is never quoted).
    std::string raw() { return more() ? v_[at_++]->text : std::string(); }
    // A text item as the file holds it (see text_field).
    std::string text() { return more() ? text_field(v_[at_++]->text) : std::string(); }
    WrittenReal real() {
        const std::string t = raw();
        double v = 0;
        DataFile::parse_number(t, v);
        // The text as written travels with the value, so the project can write the number back
        // unchanged.
        return {static_cast<float>(v), t};
    }
    WrittenInt integer() {
        const std::string t = raw();
        double v = 0;
        DataFile::parse_number(t, v);
        // A magnitude of 2e9 or more becomes 0 so that it fits in int. Otherwise nearbyint rounds
        // in the current rounding mode, nearest by default: "3.7" gives 4 and "2.5" gives 2.
        return {std::fabs(v) < 2e9 ? static_cast<int>(std::nearbyint(v)) : 0, t};
    }
    std::vector<WrittenReal> reals(int n) {
        std::vector<WrittenReal> out;
        for (int k = 0; k < n; ++k) out.push_back(real());
        return out;
    }
    std::vector<std::string> texts(int n) {
        std::vector<std::string> out;
        for (int k = 0; k < n; ++k) out.push_back(text());
        return out;
    }

  private:
    static const std::string& empty() {
        static const std::string none;
        return none;
    }
    const std::vector<const FieldRec*>& v_;
    size_t at_ = 0;
};

// The sections of a file read to its end, each a step of its own.
class ProjectReader {
  public:
    // shape_ is built from d_, so d_ must be initialised first; the members are declared in that
    // order at the end of the class.
    explicit ProjectReader(const QuietRead& r)
        : d_(r.run->tables),
          values_(section_values(r)),
          shape_(file_shape(d_.control, d_.params)) {}

    // Each section has its own Fields, but the order still matters: node_sections sizes the nodes
    // from the network records and uses the project kind read from the control records.
    Project read() {
        control_records();
        demand_parameters();
        names_and_catalogue();
        network_records();
        loop_list();
        node_sections();
        misc_and_adjust();
        return std::move(p_);
    }

  private:
    // operator[] adds an empty vector for a section with no values, so of() on such a section
    // gives a Fields with nothing in it.
    Fields of(DataSection s) { return Fields(values_[section_name(s)]); }
    bool present(DataSection s) const { return is_present(s, shape_); }

    void control_records() {
        Fields c1 = of(DataSection::ControlRecord1);
        p_.project_kind = c1.integer();
        c1.text();  // pipe types: the names counted
        c1.text();  // sizes: the price rows counted
        p_.flow_mode = c1.integer();
        p_.diameter_mode = c1.integer();
        p_.sizing_min_diam = c1.real();
        p_.min_diam = c1.real();
        p_.progress_detail = c1.integer();
        p_.print_selection = c1.integer();
        p_.statement_flag = c1.integer();
        p_.check_flag = c1.integer();
        p_.piping_code = c1.text();
        p_.output_dest = c1.integer();
        Fields c2 = of(DataSection::ControlRecord2);
        p_.closure_tol = c2.real();
        p_.high_water_level = c2.real();
        p_.low_water_level = c2.real();
        p_.case_count = c2.integer();
    }

    void demand_parameters() {
        if (present(DataSection::WaterSupplyParameters)) {
            Fields w = of(DataSection::WaterSupplyParameters);
            p_.unit_supply = w.integer();
            p_.max_peak_ratio = w.real();
            // Pairs are read until the section runs out. An odd count leaves the last ratio empty,
            // with value 0.
            for (Fields t = of(DataSection::PeakRatios); t.more();) {
                WrittenReal pop = t.real();
                p_.peak_table.emplace_back(pop, t.real());
            }
        }
        if (!present(DataSection::AgriculturalParameters)) return;
        Fields a = of(DataSection::AgriculturalParameters);
        p_.sprinkling_factor = a.real();
        p_.pipe_water_flag = a.integer();
        if (present(DataSection::SoilNames)) {
            const int soils = shape_.soils;
            p_.soil_names = of(DataSection::SoilNames).texts(soils);
            p_.puddling_depth = of(DataSection::PuddlingDepth).reals(soils);
            p_.management_depth = of(DataSection::ManagementDepth).reals(soils);
            p_.ordinary_depth = of(DataSection::OrdinaryDepth).reals(soils);
        }
        if (!present(DataSection::SecondarySources)) return;
        // Each entry is a node name followed by one value per case.
        for (Fields s = of(DataSection::SecondarySources); s.more();) {
            std::string node = s.text();
            p_.secondary.emplace_back(std::move(node), s.reals(shape_.cases));
        }
    }

    void names_and_catalogue() {
        Fields n = of(DataSection::Names);
        p_.name = n.text();
        p_.case_names = n.texts(shape_.cases);
        if (present(DataSection::PipeTypeNames)) {
            const int types = shape_.pipe_types;
            p_.type_names = of(DataSection::PipeTypeNames).texts(types);
            if (present(DataSection::PipeTypeC))
                p_.type_c = of(DataSection::PipeTypeC).reals(types);
            p_.type_dmin = of(DataSection::PipeTypeMinDiameter).reals(types);
            p_.type_dmax = of(DataSection::PipeTypeMaxDiameter).reals(types);
        }
        for (Fields u = of(DataSection::UnitPrices); u.more();)
            p_.prices.push_back(u.reals(2 + shape_.pipe_types));
        if (!present(DataSection::BandMinimum)) return;
        p_.band_min = of(DataSection::BandMinimum).reals(shape_.sizes);
        p_.band_max = of(DataSection::BandMaximum).reals(shape_.sizes);
        p_.prov_diam = of(DataSection::ProvisionalDiameter).reals(shape_.cases);
        p_.prov_gradient = of(DataSection::ProvisionalGradient).reals(shape_.cases);
    }

    void network_records() {
        // A record size of 15 is taken to mean the records carry the type columns; otherwise those
        // columns are not read.
        const bool types = record_size(DataSection::NetworkRecords, shape_) == 15;
        // "E" ends the records but is not consumed. The records also end when the section's fields
        // run out.
        for (Fields f = of(DataSection::NetworkRecords); f.more() && f.peek() != "E";) {
            NetRecord r;
            r.node = f.text();
            for (auto& s : r.succ) s = f.text();
            for (auto& x : r.diam) x = f.real();
            for (auto& x : r.length) x = f.real();
            if (types)
                for (auto& x : r.type) x = f.real();
            r.in_count = f.real();
            r.out_count = f.real();
            p_.records.push_back(std::move(r));
        }
    }

    void loop_list() {
        std::vector<std::string> loop;
        for (Fields f = of(DataSection::LoopList); f.more();) {
            std::string n = f.text();
            // An empty field also closes a loop. "1 2 '' 3 E" gives the loops {1, 2} and {3}. If
            // the section ends without "E", the loop still open is not added.
            if (n == "E" || n.empty()) {
                p_.loops.push_back(std::move(loop));
                loop.clear();
                if (n == "E") break;
            } else {
                loop.push_back(std::move(n));
            }
        }
    }

    void node_sections() {
        // The node count comes from the network records, not from the node sections. Each node
        // section is read record by record, one entry per record.
        const size_t n = p_.records.size();
        p_.nodes.resize(n);
        if (present(DataSection::NodeData)) {
            Fields f = of(DataSection::NodeData);
            for (NodeData& node : p_.nodes) {
                node.name = f.text();
                node.present = f.real();
                // Agricultural nodes take three values after the present one; other kinds take
                // four.
                if (p_.kind() == ProjectKind::Agricultural) {
                    node.gh = f.real();
                    node.days = f.real();
                    node.soil = f.real();
                } else {
                    node.future = f.real();
                    node.hydrant = f.real();
                    node.gh = f.real();
                    node.days = f.real();
                }
            }
        }
        if (!present(DataSection::NodeFlows)) return;
        Fields f = of(DataSection::NodeFlows);
        for (NodeData& node : p_.nodes) {
            // NodeFlows writes name and gh again, replacing what NodeData set for the same node.
            node.name = f.text();
            node.gh = f.real();
            node.case_flow = f.reals(shape_.cases);
        }
    }

    void misc_and_adjust() {
        if (present(DataSection::MiscKinds)) {
            for (Fields f = of(DataSection::MiscKinds); f.more();) {
                std::string name = f.text();
                p_.misc_kinds.emplace_back(std::move(name), f.real());
            }
            // MiscPerNode is read only when MiscKinds is present. Each node takes its name and one
            // quantity per misc kind.
            Fields f = of(DataSection::MiscPerNode);
            for (NodeData& node : p_.nodes) {
                node.name = f.text();
                node.misc_qty = f.reals(shape_.misc_kinds);
            }
        }
        if (!present(DataSection::AdjustNodes)) return;
        for (Fields f = of(DataSection::AdjustNodes); f.more();) {
            std::string node = f.text();
            p_.adjust.emplace_back(std::move(node), f.real());
        }
    }

    const Tables& d_;
    std::map<std::string, std::vector<const FieldRec*>> values_;
    FileShape shape_;
    Project p_;
};

}  // namespace

Project project_of(const QuietRead& r) {
    // The message puts the place where reading stopped in front of the reader's error text.
    if (!r.complete)
        throw std::runtime_error(describe(Location::data_line({}, r.error_line, r.error_section)) +
                                 ": " + r.error);
    return ProjectReader(r).read();
}

}  // namespace pna::prep
