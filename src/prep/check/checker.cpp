// The data file checker: reads the file with the run's readers and lists every
// problem that can be found without calculating, each with its line.
#include "prep/check/checker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "io/location.h"
#include "model/data_layout.h"
#include "model/project_rules.h"
#include "prep/check/quiet_read.h"
#include "solver/agricultural_demand.h"

namespace pna::prep {

namespace {

std::string num(double v) {
    return plain_text(static_cast<float>(v));
}

// A run of fields read under one section name: its header (up to and with the
// "*") and its values.
struct Segment {
    std::string section;
    std::vector<size_t> header;
    std::vector<size_t> values;
};

std::vector<Segment> segments_of(const std::vector<FieldRec>& f) {
    std::vector<Segment> out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (out.empty() || out.back().section != f[i].section)
            out.push_back({f[i].section, {}, {}});
        Segment& s = out.back();
        bool in_header = s.header.empty() || f[s.header.back()].text != "*";
        if (in_header && s.values.empty())
            s.header.push_back(i);
        else
            s.values.push_back(i);
    }
    return out;
}

// Fields per record of a section, 0 for a list read as one record, -1 for
// values that are not records (the loop list, what follows the last section).
int record_size(const std::string& section, const Tables& d) {
    DataSection s;
    if (!section_of_name(section, s)) return -1;
    return pna::record_size(s, file_shape(d.control, d.params));
}

class Checker {
  public:
    Checker(const FieldsRead& r, const Tables& d, const LineName& line_name)
        : r_(r), d_(d), f_(r.fields), line_name_(line_name) {}

    std::vector<Problem> run() {
        for (const FieldRec& w : r_.warnings)
            p_.push_back({w.line, (w.section.empty() ? "" : w.section + ": ") + w.text,
                          Problem::Source::Run});
        layout();
        if (!r_.error.empty()) {
            std::string where = r_.error_section.empty() ? "" : r_.error_section + ": ";
            add(r_.error_line, where + r_.error + " (ここで読み取りが止まりました)");
        }
        control_values();
        if (r_.records_read) records();
        if (r_.loops_read) loops();
        if (r_.nodes_read) node_sections();
        if (r_.nodes_read) node_values();
        if (r_.complete) source_demand_and_devices();
        std::stable_sort(p_.begin(), p_.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
        return p_;
    }

  private:
    const FieldsRead& r_;
    const Tables& d_;
    const std::vector<FieldRec>& f_;
    const LineName& line_name_;
    std::vector<Problem> p_;

    // Another line named in a finding: "12 行目" of a data file, or the sheet
    // and row of a workbook the text was made from.
    std::string line_ref(int line) const {
        if (line_name_) {
            const std::string name = line_name_(line);
            if (!name.empty()) return name;
        }
        return std::to_string(line) + " 行目";
    }
    bool overrun_told_ = false;  // a section that read into the next header was told
    std::map<std::string, std::vector<size_t>>
        record_starts_;  // section -> first field of each record

    void add(int line, std::string text, Problem::Source source = Problem::Source::Check) {
        p_.push_back({line, std::move(text), source});
    }

    // A line holding a tab or a full-width comma: a spreadsheet's way of
    // separating fields, which the reader takes as part of one field.
    std::string separator_hint(int line) const {
        for (const FieldRec& x : f_)
            if (x.line == line &&
                (x.text.find('\t') != std::string::npos || x.text.find("，") != std::string::npos ||
                 x.text.find("、") != std::string::npos))
                return "。項目は半角の , で区切ります (タブや全角の ，・、 は区切りになりません)";
        return std::string();
    }

    int first_line_of(const std::string& section) const {
        for (const FieldRec& x : f_)
            if (x.section == section && x.text == "*") {
                for (const FieldRec& y : f_)
                    if (y.section == section && y.line > x.line) return y.line;
                return x.line;
            }
        return 0;
    }

    // Values of the control records that the calculation reads on past.
    void control_values() {
        const int line2 = first_line_of(section_name(DataSection::ControlRecord2));
        if (line2 == 0) return;
        if (d_.control.high_water_level < d_.control.low_water_level)
            add(line2, "高水位 " + num(d_.control.high_water_level) + " m が低水位 " +
                           num(d_.control.low_water_level) + " m より低くなっています");
    }
    // Something the calculation does in its own way, which the run warns of
    // itself: said, but not a problem.
    void warn(int line, std::string text) {
        Problem p{line, "警告: " + text, Problem::Source::Run};
        p.warning = true;
        p_.push_back(std::move(p));
    }

    int fields_on_line(int line) const {
        return static_cast<int>(
            std::count_if(f_.begin(), f_.end(), [&](const FieldRec& x) { return x.line == line; }));
    }

    // Every record of a section should begin on a line of its own: a record
    // that begins in the middle of a line shows a line with too many or too few
    // values, after which every value of the section is read one place off.
    void layout() {
        const std::vector<Segment> segs = segments_of(f_);
        for (const Segment& s : segs) {
            if (s.section == kTrailingSection) {
                std::vector<size_t> all = s.header;
                all.insert(all.end(), s.values.begin(), s.values.end());
                for (size_t i : all)
                    if (!f_[i].text.empty()) {
                        add(f_[i].line,
                            "最後のセクションの後に、どの読み取りにも使われない値 \"" + f_[i].text +
                                "\" があります",
                            Problem::Source::Run);
                        break;
                    }
                continue;
            }
            // A header line of numbers only is data that a missing "*" hides.
            std::map<int, std::pair<int, int>> per_line;  // line -> (fields, numbers)
            for (size_t i : s.header) {
                if (f_[i].text == "*") continue;
                double v;
                auto& c = per_line[f_[i].line];
                c.first += 1;
                if (DataFile::parse_number(f_[i].text, v)) c.second += 1;
            }
            for (auto& [line, c] : per_line)
                if (c.first >= 2 && c.first == c.second)
                    add(line, s.section +
                                  " の見出しに数値だけの行があります。"
                                  "前のセクションの値が多すぎるか、\"*\" の行が抜けています");

            const int size = record_size(s.section, d_);
            if (size < 0 || s.values.empty()) continue;
            const size_t per = size == 0 ? s.values.size() : static_cast<size_t>(size);
            std::vector<size_t>& starts = record_starts_[s.section];
            for (size_t k = 0; k < s.values.size(); k += per) starts.push_back(s.values[k]);
            // Each record boundary, and the end of the section, must fall
            // between lines.
            for (size_t k = 0; k <= starts.size(); ++k) {
                size_t at = k < starts.size() ? starts[k] : s.values.back() + 1;
                if (at == 0 || at >= f_.size() || f_[at].line != f_[at - 1].line) continue;
                // The end record "E" after a full list of network records is
                // read as its first field alone; the rest of its line goes
                // with the next header.
                if (k == starts.size() &&
                    starts.size() == static_cast<size_t>(kMaxNetworkRecords) + 1 &&
                    s.section == section_name(DataSection::NetworkRecords) &&
                    f_[starts.back()].text == "E")
                    continue;
                const int line = k > 0 ? f_[starts[k - 1]].line : f_[at].line;
                if (size == 0)
                    add(line,
                        s.section + " は " + std::to_string(per) +
                            " 項目を読みますが、項目の終わりが行の終わりと合いません (この行は " +
                            std::to_string(fields_on_line(line)) + " 項目)" + separator_hint(line),
                        Problem::Source::Layout);
                else
                    add(line,
                        s.section + " の 1 件は " + std::to_string(size) +
                            " 項目ですが、この行は " + std::to_string(fields_on_line(line)) +
                            " 項目です。以降の値がずれて読まれます" + separator_hint(line),
                        Problem::Source::Layout);
                break;
            }
        }
        // After the record layout, so that a record cut short, told on the
        // same line, comes first.
        for (size_t si = 0; si < segs.size(); ++si)
            if (segs[si].section != kTrailingSection)
                next_header_in_values(segs[si], si + 1 < segs.size() ? &segs[si + 1] : nullptr);
    }

    // What says how many values a section reads, for a section whose values
    // ran into the next section's header.
    std::string count_source(const std::string& section) const {
        DataSection s;
        return section_of_name(section, s) ? count_source_text(s) : std::string();
    }

    // A "*" among a section's values: the section read more values than its
    // rows hold and went on into the next section's header (a count larger
    // than its rows, or a missing end mark). Everything read after it is one
    // section off, so the place to mend is here, not where reading stopped.
    // When the values took the header's text but not its "*", the next
    // section's header is a bare "*" and this section's values end in lines
    // of text (looked for where the values are numbers).
    // Only the first such section is told: every later one is its consequence.
    void next_header_in_values(const Segment& s, const Segment* next) {
        if (s.values.empty() || overrun_told_) return;
        auto text_only = [&](int line) {
            bool any = false;
            for (size_t i : s.values)
                if (f_[i].line == line) {
                    double v;
                    if (f_[i].text.empty() || DataFile::parse_number(f_[i].text, v)) return false;
                    any = true;
                }
            return any;
        };
        static const std::set<std::string> text_values = {section_name(DataSection::Names),
                                                          section_name(DataSection::PipeTypeNames),
                                                          section_name(DataSection::SoilNames)};
        const std::string source = count_source(s.section);
        // The header's "*" stands on a line of its own; a "*" among other
        // values is a name (a node may be called "*").
        auto star = std::find_if(s.values.begin(), s.values.end(), [&](size_t i) {
            return f_[i].text == "*" && fields_on_line(f_[i].line) == 1;
        });
        // A list that ends with its E read the header into a record cut short,
        // which the record layout tells.
        const bool ends_with_e = s.section == section_name(DataSection::NetworkRecords) ||
                                 s.section == section_name(DataSection::LoopList);
        if (ends_with_e &&
            std::any_of(s.values.begin(), star, [&](size_t i) { return f_[i].text == "E"; }))
            return;
        int head_line = 0;
        if (star != s.values.end()) {
            head_line = f_[*star].line;
        } else if (next && next->header.size() == 1 && !source.empty() &&
                   text_values.count(s.section) == 0 && text_only(f_[s.values.back()].line)) {
            head_line = f_[s.values.back()].line;
        } else {
            return;
        }
        // The header is the run of text-only lines up to the "*" line; the
        // section's first value line is never taken for header.
        const int first_value_line = f_[s.values.front()].line;
        while (head_line - 1 > first_value_line && text_only(head_line - 1)) --head_line;
        std::string head_text;
        for (size_t i : s.values)
            if (f_[i].line == head_line) {
                head_text = f_[i].text;
                break;
            }
        std::string why;
        if (!source.empty())
            why = "。" + source + " が行より多いか、行が抜けています";
        else if (ends_with_e)
            why = "。" + s.section + " の終わりの E が抜けていませんか";
        overrun_told_ = true;
        add(head_line,
            s.section + " の値が足りません。" + line_ref(head_line) + "の \"" + head_text +
                "\" からの次のセクションの見出しが、" + s.section + " の値として読まれます" + why,
            Problem::Source::Layout);
    }

    int record_line(const std::string& section, int i) const {
        auto it = record_starts_.find(section);
        if (it == record_starts_.end() || i < 1 || static_cast<size_t>(i) > it->second.size())
            return 0;
        return f_[it->second[i - 1]].line;
    }
    int net_line(int i) const { return record_line(section_name(DataSection::NetworkRecords), i); }

    int nodes() const { return d_.network.nodes(); }
    // Successors 1 to the leaving count's whole part are used, as the
    // calculation does.
    int outs(int i) const {
        const float c = d_.network.link_out_count(i);
        return c >= 1 ? static_cast<int>(std::floor(std::min(c, 3.0f))) : 0;
    }
    int index_of(const std::string& name) const {
        for (int i = 1; i <= nodes(); ++i)
            if (d_.network.link_node(i) == name) return i;
        return 0;
    }
    std::string pipe_name(int i, int j) const {
        return d_.network.link_node(i) + "-" + d_.network.link_succ(i, j);
    }

    // The network records: counts against the pipes given, the accumulation
    // rules, the order of the records, pipes that cannot be priced.
    void records() {
        const int n = nodes();
        std::map<std::string, int> seen;
        for (int i = 1; i <= n; ++i) {
            const std::string& name = d_.network.link_node(i);
            if (name.empty()) add(net_line(i), "節点名が空の管網データがあります");
            auto [it, fresh] = seen.emplace(name, i);
            if (!fresh && !name.empty())
                add(net_line(i), "節点 " + name + " が管網データに 2 度あります (" +
                                     line_ref(net_line(it->second)) + "にも)");
        }
        std::vector<int> in_actual(n + 1, 0);
        std::map<std::pair<std::string, std::string>, int> pairs;
        for (int i = 1; i <= n; ++i) {
            for (const auto& [count, what] : {std::pair{d_.network.link_in_count(i), "入"},
                                              std::pair{d_.network.link_out_count(i), "出"}})
                if (count != std::floor(count))
                    add(net_line(i), describe(Location::of_node(i, d_.network.link_node(i))) +
                                         " の" + what + " " + num(count) +
                                         " は整数ではありません。計算では " +
                                         std::to_string(whole(count)) + " と読みます");
            for (int j = 1; j <= std::min(outs(i), 3); ++j) {
                if (d_.network.link_succ(i, j).empty()) continue;
                const float dia = d_.network.link_diam(i, j), len = d_.network.link_length(i, j);
                if (dia > 1 && dia < 13)
                    add(net_line(i), "管路 " + pipe_name(i, j) + " の口径 " + num(dia) +
                                         " mm は 13 mm より小さく、損失水頭が極端に大きくなります"
                                         "。口径は mm で書きます");
                if (len < 0)
                    add(net_line(i),
                        "管路 " + pipe_name(i, j) + " の距離が負の値 " + num(len) + " m です");
                else if (len == 0 && dia > 0)
                    add(net_line(i),
                        "管路 " + pipe_name(i, j) + " の距離が 0 です。損失水頭が 0 になります");
            }
            int given = 0;
            for (int j = 1; j <= 3; ++j)
                if (!d_.network.link_succ(i, j).empty()) ++given;
            const int out = outs(i);
            bool slots_ok = true;
            for (int j = 1; j <= 3; ++j)
                if (d_.network.link_succ(i, j).empty() != (j > out)) slots_ok = false;
            if (!slots_ok)
                add(net_line(i), describe(Location::of_node(i, d_.network.link_node(i))) +
                                     " の出は " + num(d_.network.link_out_count(i)) +
                                     " ですが、後続点は " + std::to_string(given) +
                                     " つ書かれています (後続点 1 から出の数までだけが使われます)");
            for (int j = 1; j <= std::min(out, 3); ++j) {
                const std::string& s = d_.network.link_succ(i, j);
                if (s.empty()) continue;
                const int k = index_of(s);
                if (k == 0) {
                    add(net_line(i), "後続点 " + s + " は管網データの節点にありません");
                    continue;
                }
                in_actual[k] += 1;
                if (d_.network.link_diam(i, j) <= 0)
                    add(net_line(i),
                        "管路 " + pipe_name(i, j) + " の口径が 0 です。この管路は計算に入りません");
                auto key = std::minmax(d_.network.link_node(i), s);
                if (++pairs[key] == 2)
                    add(net_line(i),
                        "節点 " + key.first + " と " + key.second +
                            " の間に管路が 2 "
                            "本あります。区間は両端の節点名で決まるので、一方しか計算されません");
                if (k < i)
                    add(net_line(k),
                        "節点 " + s + " の行が上流の節点 " + d_.network.link_node(i) + " の行 (" +
                            line_ref(net_line(i)) +
                            ") より前にあります。流量の積み上げに余分な繰り返しがかかります");
                if (d_.network.link_diam(i, j) > 1 && !priced(d_.network.link_diam(i, j)))
                    add(net_line(i), "管路 " + pipe_name(i, j) + " の口径 " +
                                         num(d_.network.link_diam(i, j)) +
                                         " mm は単価表にありません。工事費に入りません");
            }
        }
        for (int i = 1; i <= n; ++i) {
            if (in_actual[i] != d_.network.link_in_count(i))
                add(net_line(i), describe(Location::of_node(i, d_.network.link_node(i))) +
                                     " の入は " + num(d_.network.link_in_count(i)) +
                                     " ですが、この節点を後続点とする管路は " +
                                     std::to_string(in_actual[i]) + " 本です");
            const int o = whole(d_.network.link_out_count(i)),
                      a = whole(d_.network.link_in_count(i));
            if (i == 1) {
                if (a != 0)
                    add(net_line(i), "水源 (最初の節点) " + d_.network.link_node(i) +
                                         " に入る管路があります (入 = " + std::to_string(a) +
                                         ")。水源からは流れ出るだけです");
                continue;
            }
            if (!has_rule(o, a))
                add(net_line(i),
                    describe(Location::of_node(i, d_.network.link_node(i))) + " の出 " +
                        std::to_string(o) + "・入 " + std::to_string(a) +
                        " の組合せには流量の積み上げ規則がありません。計算が終わりません");
        }
        directed_cycle();
    }

    static int whole(float count) {
        return count >= 1 ? static_cast<int>(std::floor(std::min(count, 1e6f))) : 0;
    }

    static bool has_rule(int out, int in) {
        static const std::set<std::pair<int, int>> rules = {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2},
                                                            {1, 3}, {2, 1}, {2, 2}, {3, 1}};
        return rules.count({out, in}) > 0;
    }

    // The construction cost matches a diameter as loop_diam x 1000 in 32-bit
    // floats against the nominal diameters of the price table.
    bool priced(float diam_mm) const {
        const float back = metres_from_mm(diam_mm) * 1000.0f;
        return unit_price_row(d_.catalogue, d_.control.size_count, back) != 0;
    }

    // Pipes whose directions run in a circle: each node there waits for the
    // flow of the next, so the accumulation never reaches the source.
    void directed_cycle() {
        const int n = nodes();
        std::vector<int> state(n + 1, 0), parent(n + 1, 0);
        for (int s = 1; s <= n; ++s) {
            if (state[s] != 0) continue;
            std::vector<std::pair<int, int>> stack{{s, 1}};
            state[s] = 1;
            while (!stack.empty()) {
                auto& [v, j] = stack.back();
                if (j > std::min(outs(v), 3)) {
                    state[v] = 2;
                    stack.pop_back();
                    continue;
                }
                const int w = index_of(d_.network.link_succ(v, j++));
                if (w == 0) continue;
                if (state[w] == 1) {
                    std::string ring = d_.network.link_node(w);
                    for (auto it = std::find_if(stack.begin(), stack.end(),
                                                [w](const auto& e) { return e.first == w; }) +
                                   1;
                         it != stack.end(); ++it)
                        ring += "→" + d_.network.link_node(it->first);
                    add(net_line(w), "管路の向きが輪になっています (" + ring + "→" +
                                         d_.network.link_node(w) +
                                         ")。流量の積み上げが水源に届きません");
                    return;
                }
                if (state[w] == 0) {
                    state[w] = 1;
                    stack.push_back({w, 1});
                }
            }
        }
    }

    // Lines of the loop list: the line of every node of every loop.
    std::vector<std::vector<int>> loop_lines() const {
        std::vector<std::vector<int>> out(1);
        bool open_next = true;
        bool after_star = false;
        for (const FieldRec& x : f_) {
            if (x.section != section_name(DataSection::LoopList)) continue;
            if (!after_star) {
                after_star = x.text == "*";
                continue;
            }
            if (x.text == "E") break;
            if (x.text.empty()) {
                open_next = true;
                continue;
            }
            if (open_next) out.emplace_back();
            open_next = false;
            out.back().push_back(x.line);
        }
        return out;
    }

    struct Use {
        int loop, pos, dir;
    };

    void loops() {
        const auto lines = loop_lines();
        auto line_at = [&](int l, int k) {
            return l < static_cast<int>(lines.size()) && k - 1 < static_cast<int>(lines[l].size())
                       ? lines[l][k - 1]
                       : 0;
        };
        const int n = nodes();
        std::map<std::pair<int, int>, std::vector<Use>> uses;  // pipe (record, slot) -> entries
        std::set<std::string> reached;
        // The first pipe (record, slot) in record order that runs from one
        // node to another, and the first that runs the other way.
        auto key = [](const std::string& a, const std::string& b) {
            return std::string(a).append(1, '\0').append(b);
        };
        std::unordered_map<std::string, std::pair<int, int>> along, against;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= std::min(outs(i), 3); ++j) {
                const std::string& s = d_.network.link_succ(i, j);
                along.try_emplace(key(d_.network.link_node(i), s), i, j);
                against.try_emplace(key(s, d_.network.link_node(i)), i, j);
            }
        for (int l = 1; l <= d_.loops.loop_count; ++l) {
            const int secs = d_.loops.secs(l);
            const std::string kind = d_.loops.open_route(l) == 1 ? "開路 " : "管網 ";
            if (secs > 0) {
                const std::string& first = d_.loops.loop_from(l, 1);
                if (l == 1 && n >= 1 && first != d_.network.link_node(1))
                    add(line_at(l, 1),
                        "管網 1 が水源 (最初の節点) " + d_.network.link_node(1) + " でなく " +
                            first + " から始まっています。動水位は管網 1 の始点から求められます");
                if (l > 1 && reached.count(first) == 0)
                    add(line_at(l, 1), kind + std::to_string(l) + " の始点 " + first +
                                           " は、それより前の管網が通る節点ではありません。動水位が"
                                           "つながりません");
            }
            if (d_.loops.open_route(l) == 1 && secs >= 2 &&
                joined(d_.loops.loop_to(l, secs), d_.loops.loop_from(l, 1)))
                add(line_at(l, secs + 1),
                    "開路 " + std::to_string(l) + " の終点 " + d_.loops.loop_to(l, secs) +
                        " と始点 " + d_.loops.loop_from(l, 1) +
                        " は管路でつながっています。閉合管網なら最後に始点 " +
                        d_.loops.loop_from(l, 1) + " をもう一度書いてください");
            for (int k = 1; k <= secs; ++k) {
                const std::string& from = d_.loops.loop_from(l, k);
                const std::string& to = d_.loops.loop_to(l, k);
                reached.insert(to);
                const auto a = along.find(key(from, to));
                const auto b = against.find(key(from, to));
                const bool found = a != along.end() || b != against.end();
                if (a != along.end() && (b == against.end() || a->second <= b->second))
                    uses[a->second].push_back({l, k, 0});
                else if (b != against.end())
                    uses[b->second].push_back({l, k, 1});
                if (!found)
                    add(line_at(l, k), describe(Location::loop_section(l, k, from, to)) +
                                           " をつなぐ管路が管網データにありません");
            }
        }
        // Later entries of a pipe carry the negated flow of its first entry:
        // they must run the pipe the other way round.
        for (auto& [pipe, list] : uses) {
            const Use& owner = list.front();
            const std::string name = pipe_name(pipe.first, pipe.second);
            for (size_t u = 1; u < list.size(); ++u) {
                const Use& later = list[u];
                const int line = line_at(later.loop, later.pos);
                if (later.loop == owner.loop)
                    add(line, "管網 " + std::to_string(later.loop) + " が管路 " + name +
                                  " を 2 度通ります");
                else if (later.dir == owner.dir)
                    add(line, "管網 " + std::to_string(owner.loop) + " と " +
                                  std::to_string(later.loop) + " が管路 " + name +
                                  " を同じ向きに通ります。後の管網はこの管路の流量を前の管網の逆向"
                                  "きとして扱うので、結果が誤ります");
                else if (d_.loops.open_route(owner.loop) == 1 &&
                         d_.loops.open_route(later.loop) == 0)
                    add(line, "管路 " + name + " は開路 " + std::to_string(owner.loop) +
                                  " が先に通るため、閉合管網 " + std::to_string(later.loop) +
                                  " の流量修正がこの管路に掛かりません。閉合管網を開路より前に書い"
                                  "てください");
            }
        }
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= std::min(outs(i), 3); ++j)
                if (!d_.network.link_succ(i, j).empty() && d_.network.link_diam(i, j) > 0 &&
                    index_of(d_.network.link_succ(i, j)) != 0 && uses.count({i, j}) == 0)
                    add(net_line(i),
                        "管路 " + pipe_name(i, j) +
                            " はどの管網・開路にも含まれていません。計算に加わりません");
    }

    bool joined(const std::string& a, const std::string& b) const {
        for (int i = 1; i <= nodes(); ++i)
            for (int j = 1; j <= outs(i); ++j)
                if ((d_.network.link_node(i) == a && d_.network.link_succ(i, j) == b) ||
                    (d_.network.link_node(i) == b && d_.network.link_succ(i, j) == a))
                    return true;
        return false;
    }

    // Node values beyond their tables or below zero.
    void node_values() {
        if (d_.control.flow_mode == 1) return;
        for (int i = 1; i <= nodes(); ++i) {
            const int line = record_line(section_name(DataSection::NodeData), i);
            const std::string& name = d_.network.link_node(i);
            if (d_.network.node_present(i) < 0)
                add(line,
                    describe(Location::of_node(i, name)) + " の" +
                        (d_.control.kind() == ProjectKind::Agricultural ? "面積" : "現在給水人口") +
                        "が負の値 " + num(d_.network.node_present(i)) + " です");
            if (d_.control.kind() != ProjectKind::Agricultural) continue;
            if (d_.network.node_soil(i) > static_cast<float>(d_.params.soil_count))
                add(line, describe(Location::of_node(i, name)) + " の土壌番号 " +
                              num(d_.network.node_soil(i)) + " は土壌の表 (" +
                              std::to_string(d_.params.soil_count) + " 種) にありません");
            // The reader stores a rotation day one up, after the ordinary period.
            if (d_.network.node_days(i) > static_cast<float>(d_.control.case_count))
                add(line, describe(Location::of_node(i, name)) + " の代かき日 " +
                              num(d_.network.node_days(i) - 1) + " は輪番日数 " +
                              std::to_string(d_.control.case_count - 1) + " を超えています");
        }
    }

    // Node sections place their values by position: a name that differs from
    // the record at that position renames the node and misplaces its data.
    void node_sections() {
        for (const std::string sec :
             {section_name(DataSection::NodeData), section_name(DataSection::NodeFlows),
              section_name(DataSection::MiscPerNode)}) {
            auto it = record_starts_.find(sec);
            if (it == record_starts_.end()) continue;
            for (size_t i = 0; i < it->second.size() && static_cast<int>(i) < nodes(); ++i) {
                const FieldRec& x = f_[it->second[i]];
                const std::string& want = d_.network.link_node(static_cast<int>(i) + 1);
                if (x.text != want)
                    add(x.line, sec + " の " + std::to_string(i + 1) + " 件目の節点 " + x.text +
                                    " は、管網データの " + std::to_string(i + 1) + " 番目の節点 " +
                                    want + " と違います。値は順番で割り当てられます");
            }
        }
    }

    void source_demand_and_devices() {
        if (nodes() >= 1) {
            std::string what;
            std::string sec;
            if (d_.control.flow_mode != 0) {
                for (int c = 1; c <= d_.control.case_count; ++c)
                    if (d_.network.node_case_flow(1, c) != 0) {
                        what = "流量 " + num(d_.network.node_case_flow(1, c)) + " L/s (ケース " +
                               std::to_string(c) + ")";
                        sec = section_name(DataSection::NodeFlows);
                        break;
                    }
            }
            if (what.empty() && d_.control.flow_mode != 1) {
                sec = section_name(DataSection::NodeData);
                if (d_.control.kind() == ProjectKind::Agricultural &&
                    d_.network.node_present(1) > 0)
                    what = "面積 " + num(d_.network.node_present(1)) + " m2";
                else if (d_.control.kind() != ProjectKind::Agricultural &&
                         (d_.network.node_present(1) != 0 || d_.network.node_future(1) != 0))
                    what = "給水人口";
                else if (d_.control.kind() != ProjectKind::Agricultural &&
                         d_.network.node_hydrant(1) != 0)
                    what = "消火栓水量";
                else if (d_.network.node_misc(1) != 0) {
                    what = "雑給水";
                    sec = section_name(DataSection::MiscPerNode);
                }
            }
            if (!what.empty())
                add(record_line(sec, 1),
                    "水源 " + d_.network.link_node(1) + " に需要 (" + what +
                        ") "
                        "があります。水源の需要は流量の積み上げで水源に届かず、計算が終わりません");
        }
        for (int k = 1; k <= d_.control.adjust_count; ++k)
            if (index_of(d_.devices.adjust_node(k)) == 0)
                add(record_line(section_name(DataSection::AdjustNodes), k),
                    "加減圧節点 " + d_.devices.adjust_node(k) + " は管網データにありません");
        if (d_.control.kind() == ProjectKind::Agricultural && d_.control.flow_mode != 1)
            for (int k = 1; k <= d_.params.secondary_count; ++k)
                if (index_of(d_.params.secondary_node(k)) == 0)
                    add(record_line(section_name(DataSection::SecondarySources), k),
                        "副水源の節点 " + d_.params.secondary_node(k) +
                            " は管網データにありません");
        // What the calculation does in its own way: the run says the same.
        for (const auto& [k, text] : secondary_source_warnings(d_))
            warn(record_line(section_name(DataSection::SecondarySources), k), text);
    }
};

}  // namespace

std::vector<Problem> check_data(const QuietRead& r, const LineName& line_name) {
    return Checker(r, r.run->tables, line_name).run();
}

std::vector<Problem> check_data_text(const std::string& utf8_text, const LineName& line_name) {
    return check_data(read_quietly_text(utf8_text), line_name);
}

}  // namespace pna::prep

namespace pna::prep {

namespace {

std::string placed(const Run& run, const Problem& p) {
    Location where = Location::data_line(run.tables.data_path, p.line);
    // A run from a workbook names the sheet and row the line was made from.
    if (p.line > 0 && run.describe_line) where.line_text = run.describe_line(p.line);
    return describe(where) + ": " + p.text;
}

}  // namespace

namespace {
// The data file as the run read it: the text made from a workbook, or the file.
QuietRead read_as_the_run_did(const Run& run) {
    if (run.data_text) {
        try {
            return read_quietly_text(run.data_text());
        } catch (const std::exception&) {
            return read_quietly_text(std::string());
        }
    }
    return read_quietly_file(run.tables.data_path);
}
}  // namespace

namespace {
// The fields the run's own read kept, complete: the review reads nothing again.
FieldsRead read_by_the_run(const Run& run) {
    FieldsRead r;
    r.fields = run.fields_read;
    for (size_t i = run.fields_after_sections; i < r.fields.size(); ++i)
        r.fields[i].section = "(最後のセクションの後)";
    r.records_read = r.loops_read = r.nodes_read = r.complete = true;
    return r;
}
}  // namespace

std::vector<std::string> review_data_file(const Run& run) {
    std::vector<std::string> out;
    if (run.tables.data_path.empty()) return out;
    for (const Problem& p : Checker(read_by_the_run(run), run.tables, run.describe_line).run())
        if (p.source != Problem::Source::Run) out.push_back(placed(run, p));
    return out;
}

std::string explain_read_error(const Run& run) {
    if (run.tables.data_path.empty()) return std::string();
    const int stopped = run.in.line();
    for (const Problem& p : check_data(read_as_the_run_did(run), run.describe_line))
        if (p.source == Problem::Source::Layout && p.line <= stopped) return placed(run, p);
    return std::string();
}

}  // namespace pna::prep
