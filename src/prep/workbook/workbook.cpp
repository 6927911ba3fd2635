// The data file and the workbook, both ways. The book is built from what the
// run's own readers read (every field with its section), so the format is
// defined once; the reverse writes the sections in reading order, with the
// counts that only size a table taken from the rows of that table.
#include "prep/workbook/workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "io/data_file.h"
#include "io/location.h"
#include "io/text.h"
#include "model/data_file_writer.h"
#include "model/project_rules.h"

namespace pna::prep {

namespace {

// The sheet names: writer and reader use the same constants, so a sheet written is found again by
// name.
const char* const kControl = "制御";
const char* const kDemand = "需要";
const char* const kPipes = "管種・単価";
const char* const kSizing = "口径決定";
const char* const kNetwork = "管網";
const char* const kLoops = "管網構成";
const char* const kNodes = "節点";
const char* const kMisc = "雑給水";
const char* const kAdjust = "加減圧";

// The items of the control records and of the names section that the book
// keeps on the 制御 sheet, as (key, record, position in the record, text).
// Record 1 and 2 are the control records, 9 the names section. The counts
// パイ, 管種, 資料, 雑給 and 減圧 are not here: they come from the rows of
// their tables.
struct Param {
    // The item's name in the 項目 column; the reader matches it exactly or after width folding.
    const char* key;
    // 1 and 2 are the control records and 9 the names section, as the struct comment sets out.
    int record;
    // The field's position in its record: c1[index], c2[index] or names[index] on reading.
    int index;
    // True for a text item: the writer copies it as text, and the reader takes it as text and does
    // not require it.
    bool text;
    const char* note;
};
// The row order of the 制御 table follows this array. The positions left out (record 1 fields 1 and
// 2, record 2 fields 3 to 5) are counts that control_records fills from table rows.
const Param kControlParams[] = {
    {"業種", 1, 0, false, "1 = 水道、2 = 農水"},
    {"流量", 1, 3, false, "0 = 需要を節点データから計算、1 = 節点流量を与える、その他 = 両方"},
    {"管口", 1, 4, false, "0 = 口径 1 mm の管路の口径を決める、その他 = 記入どおり"},
    {"検討(mm)", 1, 5, false, "口径を決める管路の最小口径"},
    {"最小(mm)", 1, 6, false, "管網の最小口径 (0 でなければ口径帯で呼び径に丸める)"},
    {"経過", 1, 7, false, "0 でなければ繰返しの経過を表示"},
    {"印刷", 1, 8, false, "書き出す水理計算書の表"},
    {"調書", 1, 9, false, "0 でなければ給水量調書 (農水は日数別給水量一覧表)"},
    {"チエ", 1, 10, false, "1 = 入力を表示して確認、0 = 表示しない"},
    {"配管", 1, 11, true, "表示のみ"},
    {"結果", 1, 12, false, "1 = 出力結果.txt、その他 = プリンタ"},
    {"計算(m)", 2, 0, false, "閉合誤差の許容値"},
    {"高水(m)", 2, 1, false, "水源の高水位 HWL"},
    {"低水(m)", 2, 2, false, "水源の低水位 LWL"},
    {"事業名", 9, 0, true, "報告書の見出しに印刷"},
};

// The title of a table that holds one section: the section's name.
std::string title(DataSection s) {
    // Table titles are the section names, so the reader finds a table by the same name the data
    // file uses for its section.
    return section_name(s);
}

// The column head of a list section's values: "最小口径(mm)".
std::string list_head(DataSection s) {
    // The heading of the section's first field, used as the column head of a section that holds
    // one value per row.
    return field_heading(layout_of(s).fields[0]);
}

// A heading or item name as typed, with full-width letters, digits, signs and
// blanks folded to their half-width forms: "GH(m)" and "ＧＨ(m)" name the same
// column.
std::string fold_width(const std::string& utf8) {
    // Headings and item names compare after this folding, so a user's full-width "ＧＨ(m)" still
    // finds the column "GH(m)".
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The length is clamped to the bytes left, so a sequence cut off at the end of the text is
        // copied as it is and never read past.
        const size_t n = std::min(utf8_char_length(b), utf8.size() - i);
        // Only three-byte sequences led by EF can hold U+FF01..U+FF5E.
        if (n == 3 && b == 0xEF) {
            // U+FF01..U+FF5E: EF BC 81..EF BD 9E.
            const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
            const auto b2 = static_cast<unsigned char>(utf8[i + 2]);
            // Rebuilds the code point from the two continuation bytes: EF BC 81 gives 0xF000 |
            // 0x3C << 6 | 0x01 = 0xFF01.
            const unsigned code = 0xF000u | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
            if (code >= 0xFF01 && code <= 0xFF5E) {
                // Shifts the full-width block onto ASCII: 0xFF01 maps to 0x21 and 0xFF21
                // (full-width A) to 0x41.
                out += static_cast<char>(code - 0xFF01 + 0x21);
                i += 3;
                continue;
            }
        }
        // compare with a count of 3 clamps at the end of the text, so this test is in range even
        // on the last bytes.
        if (utf8.compare(i, 3, "\xE3\x80\x80") == 0) {  // ideographic space
            out += ' ';
            i += 3;
            continue;
        }
        out.append(utf8, i, n);
        i += n;
    }
    return out;
}

// A number cell's text is its number_text form, so numbers compare as text the way the reader
// writes them into the data file.
std::string cell_text(const Cell& c) {
    if (c.kind == Cell::Kind::Number) return number_text(c.number);
    return c.text;
}

// ---- building the book ------------------------------------------------------

struct SheetBuilder {
    Sheet sheet;
    explicit SheetBuilder(std::string name) { sheet.name = std::move(name); }
    // Each table after the first gets a blank row in front, then a title row with only the title,
    // then the heading row; BookReader::table looks for exactly this shape.
    void table(const std::string& title, const std::vector<std::string>& heads) {
        if (!sheet.rows.empty()) sheet.rows.emplace_back();
        sheet.rows.push_back({Cell::of_text(title)});
        Row h;
        for (const auto& s : heads) h.push_back(Cell::of_text(s));
        sheet.rows.push_back(std::move(h));
    }
    void row(Row r) { sheet.rows.push_back(std::move(r)); }
};

// The values of every section as the readers read them: the fields after the
// "*" that closes the section's header.
struct Sections {
    // Field values by section name, without the header fields before the section's "*".
    std::map<std::string, std::vector<FieldRec>> values;
    // Non-empty fields after the last section, which the book has no place for.
    std::vector<FieldRec> trailing;
    // An absent section gives a shared empty list, so callers index by section without checking
    // whether it exists.
    const std::vector<FieldRec>& operator[](DataSection s) const {
        static const std::vector<FieldRec> none;
        auto it = values.find(section_name(s));
        return it == values.end() ? none : it->second;
    }
};

// Fields up to and including the "*" that closes a section's header are skipped; the set marks the
// sections whose header has ended.
Sections sections_of(const QuietRead& r) {
    Sections s;
    std::set<std::string> open;  // sections whose header has ended
    for (const FieldRec& f : r.fields) {
        if (f.section == kTrailingSection) {
            // Empty trailing fields are dropped, so only real values after the last section are
            // reported.
            if (!f.text.empty()) s.trailing.push_back(f);
            continue;
        }
        if (!open.count(f.section)) {
            if (f.text == "*") open.insert(f.section);
            continue;
        }
        s.values[f.section].push_back(f);
    }
    return s;
}

// The heading of the 既設 column of successor `slot` (from 1).
std::string existing_head(int slot) {
    // kExistingHead followed by the slot number: slot 1 gives the 既設1 column that the reader looks
    // for.
    return kExistingHead + std::to_string(slot);
}

class BookWriter {
  public:
    // d_ reads r.run->tables, so `r` must come from a complete read; book_from_data builds a
    // writer only after checking r.complete. `existing` is held by reference and must outlive the
    // writer.
    BookWriter(const QuietRead& r, const std::vector<PipeEnds>& existing)
        : r_(r), d_(r.run->tables), s_(sections_of(r)), existing_(existing) {}
    BookFromData build();

  private:
    // An empty field stays an empty cell. Text that does not parse as a number is kept as text in
    // the book, with a warning that the calculation reads it as 0.
    Cell num(const FieldRec& f) {
        double v = 0;
        if (f.text.empty()) return {};
        if (DataFile::parse_number(f.text, v)) return Cell::of_number(v);
        warn(f, "数値の欄に \"" + f.text + "\" があります (計算では 0 として読まれます)");
        return Cell::of_text(f.text);
    }
    static Cell txt(const FieldRec& f) { return f.text.empty() ? Cell{} : Cell::of_text(f.text); }
    // A shared empty record stands in past the end, so a short section gives empty cells instead
    // of reading out of range.
    const FieldRec& at(const std::vector<FieldRec>& v, size_t i) {
        static const FieldRec none{0, "", ""};
        return i < v.size() ? v[i] : none;
    }
    // The column heads of a table of one section's records.
    std::vector<std::string> heads(DataSection s) const {
        // The headings depend on the file's shape (control record and parameters), so each table's
        // columns match the record layout this file has.
        return record_field_names(s, file_shape(d_.control, d_.params));
    }
    void warn(const FieldRec& f, const std::string& what) {
        // Each warning names the data file line and section of the field it is about.
        out_.warnings.push_back(describe(Location::data_line({}, f.line, f.section)) + ": " + what);
    }
    void control();
    void demand();
    void pipes();
    void sizing();
    void network();
    void loops();
    void nodes();
    void misc();
    void adjust();
    void explanation();

    // The read the book is built from; it must outlive the writer.
    const QuietRead& r_;
    const Tables& d_;
    Sections s_;
    const std::vector<PipeEnds>& existing_;
    BookFromData out_;
    // Filled by network() and used by nodes() and misc() to name and order their rows.
    std::vector<std::string> node_names_;  // of the network records, in order
};

// The call order is the sheet order of the book, and network() must run before nodes() and misc(),
// which read node_names_.
BookFromData BookWriter::build() {
    control();
    demand();
    pipes();
    sizing();
    network();
    loops();
    nodes();
    misc();
    adjust();
    explanation();
    if (!s_.trailing.empty())
        warn(s_.trailing.front(), "最後のセクションの後の値はワークブックに入りません");
    return std::move(out_);
}

// The 制御 table lists one row per Param from whichever record the Param names, with its value and
// its note, then the ケース table lists names[1..]; names[0] is the project name, the 事業名 item.
void BookWriter::control() {
    SheetBuilder b(sheet_of_section(DataSection::ControlRecord1));
    b.table("制御", {"項目", "値", "説明"});
    const auto& c1 = s_[DataSection::ControlRecord1];
    const auto& c2 = s_[DataSection::ControlRecord2];
    const auto& names = s_[DataSection::Names];
    for (const Param& p : kControlParams) {
        const auto& rec = p.record == 1 ? c1 : p.record == 2 ? c2 : names;
        const FieldRec& f = at(rec, p.index);
        b.row({Cell::of_text(p.key), p.text ? txt(f) : num(f), Cell::of_text(p.note)});
    }
    // With 流量 = 1 the reader writes 0 as the count of miscellaneous kinds (control_records), so a
    // non-zero count would change on the way back and is warned of.
    if (d_.control.flow_mode == 1 && d_.control.misc_kind_count > 0)
        warn(at(c2, 4), "雑給水の種類数は流量 = 1 では読まれず、ワークブックでは 0 になります");
    b.table("ケース", {"ケース名"});
    for (size_t i = 1; i < names.size(); ++i) b.row({txt(names[i])});
    out_.book.sheets.push_back(std::move(b.sheet));
}

// Water supply with 流量 ≠ 1 gets the parameters and the peak ratio table; agricultural projects get
// their parameters, the soil table and the secondary sources; any other case, water supply with 流量
// = 1 included, gets no 需要 sheet.
void BookWriter::demand() {
    SheetBuilder b(sheet_of_section(DataSection::WaterSupplyParameters));
    if (d_.control.kind() == ProjectKind::WaterSupply && d_.control.flow_mode != 1) {
        const auto& wp = s_[DataSection::WaterSupplyParameters];
        b.table(title(DataSection::WaterSupplyParameters), {"項目", "値", "説明"});
        b.row({Cell::of_text("給水(L/人/日)"), num(at(wp, 0)), Cell::of_text("一人一日給水量")});
        b.row({Cell::of_text("最大"), num(at(wp, 1)), Cell::of_text("閉合管網の時間最大係数")});
        b.table(title(DataSection::PeakRatios), heads(DataSection::PeakRatios));
        const auto& t = s_[DataSection::PeakRatios];
        // The peak ratios are pairs of values, one row per pair; a lone last value has no row.
        for (size_t i = 0; i + 1 < t.size(); i += 2) b.row({num(t[i]), num(t[i + 1])});
    } else if (d_.control.kind() == ProjectKind::Agricultural) {
        const auto& ap = s_[DataSection::AgriculturalParameters];
        b.table(title(DataSection::AgriculturalParameters), {"項目", "値", "説明"});
        b.row({Cell::of_text("散水"), num(at(ap, 0)), Cell::of_text("散水係数")});
        b.row({Cell::of_text("管水"), num(at(ap, 1)),
               Cell::of_text("1 = 代かき日の前の日は取水しない")});
        // The soil table is written only when 流量 ≠ 1; otherwise a non-zero soil count is warned
        // of, since the reader then writes 0 soils.
        if (d_.control.flow_mode != 1) {
            b.table(
                "土壌",
                {list_head(DataSection::SoilNames), list_head(DataSection::PuddlingDepth),
                 list_head(DataSection::ManagementDepth), list_head(DataSection::OrdinaryDepth)});
            const auto& n = s_[DataSection::SoilNames];
            const auto& p = s_[DataSection::PuddlingDepth];
            const auto& m = s_[DataSection::ManagementDepth];
            const auto& o = s_[DataSection::OrdinaryDepth];
            // One row per soil name; a depth list shorter than the names gives empty cells through
            // at().
            for (size_t i = 0; i < n.size(); ++i)
                b.row({txt(n[i]), num(at(p, i)), num(at(m, i)), num(at(o, i))});
        } else if (d_.params.soil_count > 0) {
            warn(at(ap, 3), "土壌数は流量 = 1 では使われず、ワークブックでは 0 になります");
        }
        b.table(title(DataSection::SecondarySources), heads(DataSection::SecondarySources));
        const auto& v = s_[DataSection::SecondarySources];
        // Each secondary source record is the source's name and then one flow per case: with 2
        // cases w = 3.
        const size_t w = 1 + static_cast<size_t>(d_.control.case_count);
        for (size_t i = 0; i + w <= v.size(); i += w) {
            Row row{txt(v[i])};
            for (size_t c = 1; c < w; ++c) row.push_back(num(v[i + c]));
            b.row(std::move(row));
        }
    } else {
        return;
    }
    out_.book.sheets.push_back(std::move(b.sheet));
}

void BookWriter::pipes() {
    SheetBuilder b(sheet_of_section(DataSection::UnitPrices));
    const bool agricultural = d_.control.kind() == ProjectKind::Agricultural;
    std::vector<std::string> heads{list_head(DataSection::PipeTypeNames)};
    // Only agricultural projects have a C value column for the pipe types.
    if (agricultural) heads.push_back(list_head(DataSection::PipeTypeC));
    heads.push_back(list_head(DataSection::PipeTypeMinDiameter));
    heads.push_back(list_head(DataSection::PipeTypeMaxDiameter));
    b.table("管種", heads);
    const auto& names = s_[DataSection::PipeTypeNames];
    // One row per pipe type name; pipe type numbers are the row order, as the explanation sheet
    // tells the user.
    for (size_t t = 0; t < names.size(); ++t) {
        Row row{txt(names[t])};
        if (agricultural) row.push_back(num(at(s_[DataSection::PipeTypeC], t)));
        row.push_back(num(at(s_[DataSection::PipeTypeMinDiameter], t)));
        row.push_back(num(at(s_[DataSection::PipeTypeMaxDiameter], t)));
        b.row(std::move(row));
    }
    b.table(title(DataSection::UnitPrices), this->heads(DataSection::UnitPrices));
    const auto& v = s_[DataSection::UnitPrices];
    // A price record is the diameter, the price with no pipe type and one price per type: with 2
    // types w = 4, and any incomplete last record is dropped.
    const size_t w = 2 + static_cast<size_t>(d_.control.pipe_type_count);
    for (size_t i = 0; i + w <= v.size(); i += w) {
        Row row;
        for (size_t c = 0; c < w; ++c) row.push_back(num(v[i + c]));
        b.row(std::move(row));
    }
    out_.book.sheets.push_back(std::move(b.sheet));
}

void BookWriter::sizing() {
    // The sizing sheet exists only when 管口 = 0, the mode that decides diameters; the reader also
    // reads it only then.
    if (d_.control.diameter_mode != 0) return;
    SheetBuilder b(sheet_of_section(DataSection::BandMinimum));
    b.table("口径帯", {heads(DataSection::UnitPrices)[0], list_head(DataSection::BandMinimum),
                       list_head(DataSection::BandMaximum)});
    const auto& prices = s_[DataSection::UnitPrices];
    const size_t w = 2 + static_cast<size_t>(d_.control.pipe_type_count);
    const auto& lo = s_[DataSection::BandMinimum];
    const auto& hi = s_[DataSection::BandMaximum];
    // Band row k takes its diameter from the first field of the k-th price record (field k × w),
    // so the band rows follow the price table's row order.
    for (size_t k = 0; k < lo.size(); ++k)
        b.row({num(at(prices, k * w)), num(lo[k]), num(at(hi, k))});
    b.table("仮定", {field_heading(layout_of(DataSection::Names).fields[1]),
                     list_head(DataSection::ProvisionalDiameter),
                     list_head(DataSection::ProvisionalGradient)});
    const auto& names = s_[DataSection::Names];
    const auto& diam = s_[DataSection::ProvisionalDiameter];
    const auto& grad = s_[DataSection::ProvisionalGradient];
    // Row c of 仮定 is named after case c + 1 of the names section, since names[0] is the project
    // name.
    for (size_t c = 0; c < diam.size(); ++c)
        b.row({txt(at(names, c + 1)), num(diam[c]), num(at(grad, c))});
    out_.book.sheets.push_back(std::move(b.sheet));
}

void BookWriter::network() {
    SheetBuilder b(sheet_of_section(DataSection::NetworkRecords));
    const bool with_types = records_have_type_columns(d_.control);
    std::vector<std::string> h = heads(DataSection::NetworkRecords);
    for (int slot = 1; slot <= 3; ++slot) h.push_back(existing_head(slot));
    b.table(title(DataSection::NetworkRecords), h);
    const auto& v = s_[DataSection::NetworkRecords];
    // A network record is the node, three successors, three diameters and three lengths, the three
    // pipe types when present, then 入 and 出: 12 fields, or 15 with types.
    const size_t w = with_types ? 15 : 12;
    std::vector<bool> placed(existing_.size(), false);
    for (size_t i = 0; i + w <= v.size(); i += w) {
        // The "E" record ends the network; what follows it is not a node.
        if (v[i].text == "E") break;
        node_names_.push_back(v[i].text);
        Row row;
        // The node and its three successors (columns 0 to 3) are texts, the rest numbers.
        for (size_t c = 0; c < w; ++c) row.push_back(c < 4 ? txt(v[i + c]) : num(v[i + c]));
        // The 既設 marks, only where a pipe is marked: the columns stay
        // empty for the user to fill.
        std::vector<size_t> marked;
        for (size_t slot = 1; slot <= 3; ++slot)
            for (size_t k = 0; k < existing_.size(); ++k)
                if (existing_[k] == PipeEnds{v[i].text, v[i + slot].text}) {
                    // The check keeps a slot from being listed twice when several entries of
                    // `existing_` match it.
                    if (marked.empty() || marked.back() != slot) marked.push_back(slot);
                    placed[k] = true;
                }
        if (!marked.empty()) {
            // The row grows by the three 既設 columns only when one is marked; unmarked rows stay
            // short and their 既設 cells empty.
            row.resize(w + 3);
            for (size_t slot : marked) row[w + slot - 1] = Cell::of_number(1);
        }
        b.row(std::move(row));
    }
    // A mark whose pipe the records no longer hold (its ends renamed) is said,
    // never dropped silently.
    for (size_t k = 0; k < existing_.size(); ++k)
        if (!placed[k])
            out_.warnings.push_back(std::string(sheet_of_section(DataSection::NetworkRecords)) +
                                    " シート: 既設の管路 " + existing_[k].first + "-" +
                                    existing_[k].second +
                                    " が管網データにないため、既設の印は書かれません");
    out_.book.sheets.push_back(std::move(b.sheet));
}

void BookWriter::loops() {
    SheetBuilder b(sheet_of_section(DataSection::LoopList));
    // The loop list is split at empty fields, one loop per run of node names, and stops at "E": "1
    // 2 3 1 '' 4 5 4 E" gives the rows 1 2 3 1 and 4 5 4.
    std::vector<std::vector<FieldRec>> loops(1);
    for (const FieldRec& f : s_[DataSection::LoopList]) {
        if (f.text == "E") break;
        if (f.text.empty())
            loops.emplace_back();
        else
            loops.back().push_back(f);
    }
    // At least two 節点k columns, so the table has headings even when there is no loop.
    size_t widest = 2;
    for (const auto& l : loops) widest = std::max(widest, l.size());
    std::vector<std::string> heads;
    for (size_t k = 1; k <= widest; ++k) heads.push_back("節点" + std::to_string(k));
    b.table("管網構成", heads);
    const auto& list = s_[DataSection::LoopList];
    for (const auto& l : loops) {
        // An empty loop, from a leading empty field or two empty fields in a row, gets no row; it
        // is warned of at the list's first field or, when the list is empty, at the section.
        if (l.empty()) {
            warn(list.empty() ? FieldRec{0, "", title(DataSection::LoopList)} : list.front(),
                 "節点のない管網 (続いた空の欄) はワークブックに入りません");
            continue;
        }
        Row row;
        for (const FieldRec& f : l) row.push_back(txt(f));
        b.row(std::move(row));
    }
    out_.book.sheets.push_back(std::move(b.sheet));
}

void BookWriter::nodes() {
    SheetBuilder b(sheet_of_section(DataSection::NodeData));
    const bool agricultural = d_.control.kind() == ProjectKind::Agricultural;
    // 流量 = 0 has node data only, 1 node flows only, and any other value both, so a node row can
    // hold both records.
    const bool node_data = d_.control.flow_mode != 1;
    const bool node_flows = d_.control.flow_mode != 0;
    // One row per node: the node data, then the flows of the cases; the ground
    // height once.
    const std::vector<std::string> data_heads = this->heads(DataSection::NodeData);
    const std::vector<std::string> flow_heads = this->heads(DataSection::NodeFlows);
    std::vector<std::string> heads{data_heads[0]};
    if (node_data) heads.insert(heads.end(), data_heads.begin() + 1, data_heads.end());
    // Without node data the ground height comes from the flow record's second heading, so the
    // column is there exactly once.
    if (!node_data) heads.push_back(flow_heads[1]);
    if (node_flows) heads.insert(heads.end(), flow_heads.begin() + 2, flow_heads.end());
    b.table("節点", heads);
    const auto& nd = s_[DataSection::NodeData];
    const auto& nf = s_[DataSection::NodeFlows];
    // A node data record is name, area, ＧＨ, 日数 and 土壌 for agricultural projects (5 fields), and
    // name, 現在, 未来, 消火栓, ＧＨ and 日数 for water supply (6).
    const size_t wd = agricultural ? 5 : 6;
    // A flow record is the name, the ground height and one flow per case: with 3 cases wf = 6.
    const size_t wf = 2 + static_cast<size_t>(d_.control.case_count);
    const size_t gh_at = agricultural ? 2 : 4;  // ＧＨ in the node data record
    // Records pair with nodes by position; a record named differently is warned of, and its row
    // takes the network's name.
    auto check_name = [&](const FieldRec& f, size_t i) {
        if (f.text != node_names_[i])
            warn(f, "節点名 " + f.text + " が管網データの同じ位置の節点 " + node_names_[i] +
                        " と異なります (ワークブックでは " + node_names_[i] + ")");
    };
    // Rows follow the node order of the network records, one per node, whatever the node sections
    // hold beyond them.
    for (size_t i = 0; i < node_names_.size(); ++i) {
        Row row{Cell::of_text(node_names_[i])};
        if (node_data) {
            check_name(at(nd, i * wd), i);
            for (size_t c = 1; c < wd; ++c) {
                Cell cell = num(at(nd, i * wd + c));
                // With both node sections the flows' ground height is the one used.
                if (c == gh_at && node_flows) {
                    const FieldRec& g = at(nf, i * wf + 1);
                    Cell flows_gh = num(g);
                    if (!(flows_gh == cell))
                        warn(g,
                             "節点流量の地盤高が節点データと異なります (ワークブックでは"
                             "節点流量の値)");
                    cell = flows_gh;
                }
                row.push_back(cell);
            }
        }
        if (node_flows) {
            check_name(at(nf, i * wf), i);
            if (!node_data) row.push_back(num(at(nf, i * wf + 1)));
            for (size_t c = 2; c < wf; ++c) row.push_back(num(at(nf, i * wf + c)));
        }
        b.row(std::move(row));
    }
    out_.book.sheets.push_back(std::move(b.sheet));
}

void BookWriter::misc() {
    // No 雑給水 sheet with 流量 = 1; the reader skips it then too.
    if (d_.control.flow_mode == 1) return;
    SheetBuilder b(sheet_of_section(DataSection::MiscKinds));
    b.table(title(DataSection::MiscKinds), heads(DataSection::MiscKinds));
    const auto& kinds = s_[DataSection::MiscKinds];
    // Kinds are pairs of name and unit quantity, one row per pair.
    for (size_t i = 0; i + 2 <= kinds.size(); i += 2) b.row({txt(kinds[i]), num(kinds[i + 1])});
    b.table(title(DataSection::MiscPerNode), heads(DataSection::MiscPerNode));
    const auto& v = s_[DataSection::MiscPerNode];
    // One quantity per kind after the node name: 2 kinds give w = 3.
    const size_t w = 1 + static_cast<size_t>(d_.control.misc_kind_count);
    for (size_t i = 0; i + w <= v.size(); i += w) {
        const size_t n = i / w;
        if (n < node_names_.size() && v[i].text != node_names_[n])
            warn(v[i], "節点名 " + v[i].text + " が管網データの同じ位置の節点 " + node_names_[n] +
                           " と異なります (ワークブックでは " + node_names_[n] + ")");
        // Rows past the last network node keep their own name, since there is no network node to
        // name them.
        Row row{Cell::of_text(n < node_names_.size() ? node_names_[n] : v[i].text)};
        for (size_t c = 1; c < w; ++c) row.push_back(num(v[i + c]));
        b.row(std::move(row));
    }
    out_.book.sheets.push_back(std::move(b.sheet));
}

void BookWriter::adjust() {
    SheetBuilder b(sheet_of_section(DataSection::AdjustNodes));
    b.table(title(DataSection::AdjustNodes), heads(DataSection::AdjustNodes));
    const auto& v = s_[DataSection::AdjustNodes];
    // Adjust nodes are pairs of node and setting; the sheet is written even when it is empty.
    for (size_t i = 0; i + 2 <= v.size(); i += 2) b.row({txt(v[i]), num(v[i + 1])});
    out_.book.sheets.push_back(std::move(b.sheet));
}

void BookWriter::explanation() {
    SheetBuilder b(kExplanationSheet);
    const char* lines[] = {
        "このワークブックは管網計算のデータファイルと同じ内容です。",
        "pna --data-from-xlsx でデータファイルに、pna ブック.xlsx でそのまま計算できます。",
        "",
        "各シートは表の名前の行、列見出しの行、1 行 1 レコードのデータ行からなります。",
        "列見出しと表の名前は変えないでください。空の行は読み飛ばします。",
        "管種数・口径数 (パイ)・ケース数 (資料)・雑給水の種類数・加減圧節点数、",
        "時間係数表・土壌・副水源の行数は表の行から数えます。記入は要りません。",
        "入と出は計算に使う値なので、管網シートに記入します。",
        "",
        "制御: 制御レコードの項目と事業名、ケース表 (1 行目が平常時・普通期)。",
        "需要: 給水量または農水のパラメータと表。",
        "管種・単価: 管種 (管種番号は行の順) と単価表 (単価 管種k は管種表の k 行目)。",
        "口径決定: 管口 = 0 のとき。口径帯は単価表と同じ行の順、仮定はケースの順。",
        "管網: 管網データ、最初の行の節点が水源。後続点が空の欄は管路なし。",
        "  既設k に 1 (または ○、TRUE) を記入した後続点k の管路は既設管で、口径の最適化",
        "  (pna --design、実行 > 口径の最適化) で口径を変えません。計算には使いません。",
        "管網構成: 1 行に一つの閉合管網 (最初の節点を最後に繰り返す) または開路。",
        "節点: 節点ごとの値。節点名で管網シートの節点に対応させます (順序は自由)。",
        "  流量k はケース表の k 行目のケースの流量。",
        "雑給水: 種別と節点別の数量 (数量k は種別表の k 行目)。書かれていない節点は 0。",
        "加減圧: 設定が正ならブースターポンプ、負なら減圧弁。",
    };
    // An empty string gives an empty row, which the reader's tables skip.
    for (const char* l : lines) b.row(*l ? Row{Cell::of_text(l)} : Row{});
    out_.book.sheets.push_back(std::move(b.sheet));
}

// ---- reading the book -------------------------------------------------------

// One table of a sheet: its title row, its heading row and its data rows
// (empty rows left out).
struct TableView {
    // The sheet the table's row indices point into; null only in a default-made view.
    const Sheet* sheet = nullptr;
    std::string title;
    std::vector<std::string> heads;
    // Only non-empty data rows, up to the next table of the same sheet.
    std::vector<size_t> rows;  // indices into sheet->rows
    // The 1-based sheet row of the headings, for messages about a missing column.
    int head_row = 0;          // sheet row of the headings, from 1
};

// An integer control item as the reader takes it: rounded to the nearest.
int as_int(const std::string& s) {
    double v = 0;
    // Rounds to the nearest integer, so "2.4" reads as 2; text that does not parse gives 0.
    return DataFile::parse_number(s, v) ? static_cast<int>(std::nearbyint(v)) : 0;
}

// A row counts as empty when every cell is, including a row with no cells.
bool row_empty(const Row& r) {
    for (const Cell& c : r)
        if (!c.empty()) return false;
    return true;
}

class BookReader {
  public:
    explicit BookReader(const Book& book) : book_(book) {}
    DataFromBook read();

  private:
    // Whether a 既設 cell marks its pipe; a mark it cannot read is a problem.
    bool existing_mark(const TableView& t, size_t row, int col, const std::string& head);

    // Diagnostics.
    static std::string place(const TableView& t, size_t row, const std::string& head) {
        // Rows are shown 1-based, as a spreadsheet numbers them.
        return t.sheet->name + " シート " + std::to_string(row + 1) + " 行「" + head + "」";
    }
    void problem(const std::string& what) { out_.problems.push_back(what); }
    void warning(const std::string& what) { out_.warnings.push_back(what); }

    // The table of `sheet` titled `title`, among the titles of that sheet.
    std::optional<TableView> table(const char* sheet, const std::string& title,
                                   const std::vector<std::string>& titles);
    int column(const TableView& t, const std::string& head, bool required);
    // A column of -1 (missing) or past the row's end reads as an empty cell, so a missing column
    // leaves empty fields and no out-of-range read.
    const Cell& cell(const TableView& t, size_t row, int col) const {
        static const Cell none;
        const Row& r = t.sheet->rows[row];
        return col >= 0 && static_cast<size_t>(col) < r.size() ? r[col] : none;
    }
    // A number field of the data file from a cell: empty when the cell is.
    std::string number(const TableView& t, size_t row, int col, const std::string& head,
                       bool required);
    std::string text(const TableView& t, size_t row, int col, const std::string& head,
                     bool required);
    // A params table: the value row of each key.
    std::map<std::string, size_t> params(const TableView& t, const std::vector<std::string>& keys);

    // Output: the data file writer, and the sheet and row of every line.
    void header(DataSection s, const std::string& place) {
        // Two places per section header against one per record: place_of_line indexes line_place
        // by data file line, so these counts follow the lines DataFileWriter writes for each call.
        file_.section(s);
        out_.line_place.push_back(place);
        out_.line_place.push_back(place);
    }
    void emit(const std::vector<std::string>& fields, const std::string& place) {
        file_.record(fields);
        out_.line_place.push_back(place);
    }
    std::string sheet_place(const char* sheet) { return std::string(sheet) + " シート"; }
    std::string row_place(const TableView& t, size_t row) {
        return t.sheet->name + " シート " + std::to_string(row + 1) + " 行";
    }

    // The steps, in the order of the data file they write.
    bool control_sheet();
    bool network_sheet();
    std::map<std::string, size_t> rows_by_node(const TableView& t, int name_col, bool every_node);
    void control_records();
    void demand_sheet();
    void names_section();
    void pipes_sheet();
    void sizing_sheet();
    void network_records();
    void loops_sheet();
    void nodes_sheet();
    void misc_sheet();
    void adjust_sheet();

    const Book& book_;
    DataFromBook out_;
    DataFileWriter file_;

    // What the sheets read first and the later steps use.
    std::vector<std::string> c1 = std::vector<std::string>(13);    // control record 1
    std::vector<std::string> c2 = std::vector<std::string>(6);     // control record 2
    // names[0] is the project name and names[1..] the cases, in the row order of the ケース table.
    std::vector<std::string> names = std::vector<std::string>(1);  // project, then the cases
    int project_kind = 0, flow_mode = 0, diameter_mode = 0;
    ProjectKind kind = ProjectKind::Unknown;
    bool agricultural = false;
    int case_count = 0;
    std::string control_place;
    std::optional<TableView> control, cases, net, pipes, prices;
    std::optional<TableView> misc_kinds_t, misc_nodes_t, adjust_t;
    // The 制御 table row of each control item, by the Param key.
    std::map<std::string, size_t> at;  // the row of each control item
    int type_count = 0;
    bool with_types = false;
    std::vector<std::string> node_names;
    // Keeps the first row of a name given twice; every node table is matched against these names.
    std::map<std::string, size_t> node_row;  // sheet row of each node of 管網
    // Each (node, successor) pair of the 管網 sheet; loops_sheet checks a loop's steps against it in
    // both directions.
    std::set<std::pair<std::string, std::string>> pipe_pairs;
    // The network records built by network_sheet, written later by network_records so that the
    // data file keeps its section order.
    std::vector<std::vector<std::string>> net_lines;
    std::vector<std::string> net_places;
    // The diameters of the price table as written to the data file; sizing_sheet checks the bands
    // against them.
    std::vector<std::string> sizes;  // the diameters of the price table
};

std::optional<TableView> BookReader::table(const char* sheet_name, const std::string& title,
                                           const std::vector<std::string>& titles) {
    // A missing sheet is a problem and gives no table.
    const Sheet* sheet = book_.find(sheet_name);
    if (!sheet) {
        problem(std::string(sheet_name) + " シートがありません");
        return std::nullopt;
    }
    // A title row has a text in its first cell and nothing after it; any other row is never taken
    // as a title.
    auto title_of = [&](size_t i) -> std::string {
        const Row& r = sheet->rows[i];
        if (r.empty() || r[0].kind != Cell::Kind::Text) return {};
        for (size_t c = 1; c < r.size(); ++c)
            if (!r[c].empty()) return {};
        return r[0].text;
    };
    // The first row carrying the title is used; a later table of the same title is not read.
    for (size_t i = 0; i < sheet->rows.size(); ++i) {
        if (title_of(i) != title) continue;
        TableView t;
        t.sheet = sheet;
        t.title = title;
        // A title on the sheet's last row has no heading row, and the table is refused.
        if (i + 1 >= sheet->rows.size()) {
            problem(std::string(sheet_name) + " シート " + std::to_string(i + 1) + " 行: 表「" +
                    title + "」の列見出しがありません");
            return std::nullopt;
        }
        for (const Cell& c : sheet->rows[i + 1]) t.heads.push_back(cell_text(c));
        t.head_row = static_cast<int>(i + 2);
        // Data rows run to the next row titled with one of `titles`, so a title-like row with
        // another text stays in the table as data.
        for (size_t j = i + 2; j < sheet->rows.size(); ++j) {
            const std::string other = title_of(j);
            if (!other.empty() && std::find(titles.begin(), titles.end(), other) != titles.end())
                break;
            if (!row_empty(sheet->rows[j])) t.rows.push_back(j);
        }
        return t;
    }
    problem(std::string(sheet_name) + " シート: 表「" + title + "」がありません");
    return std::nullopt;
}

int BookReader::column(const TableView& t, const std::string& head, bool required) {
    // An exact match first, then one after width folding, so a heading typed in full-width letters
    // still matches.
    for (size_t c = 0; c < t.heads.size(); ++c)
        if (t.heads[c] == head) return static_cast<int>(c);
    const std::string folded = fold_width(head);
    for (size_t c = 0; c < t.heads.size(); ++c)
        if (fold_width(t.heads[c]) == folded) return static_cast<int>(c);
    // A missing optional column is not reported; -1 makes every cell of it read as empty.
    if (required)
        problem(t.sheet->name + " シート " + std::to_string(t.head_row) + " 行: 表「" + t.title +
                "」に列「" + head + "」がありません");
    return -1;
}

// What a cell holds that no field of the data file can take, said as the
// problem of the field (empty for numbers and texts).
std::string unusable(const Cell& c) {
    // Cell kinds no data file field can hold each get their own message; numbers, texts and empty
    // cells give the empty string.
    switch (c.kind) {
        case Cell::Kind::Bool:
            return "真偽値 (" + c.text + ") です。数値か文字で入力してください";
        case Cell::Kind::Date:
            return "日付・時刻の書式のセルです。セルの書式を標準にして入力し直してください";
        case Cell::Kind::Error:
            return "エラー値 " + c.text + " です";
        case Cell::Kind::Formula:
            return "式 " + c.text +
                   " の計算結果が保存されていません。表計算ソフトで開いて保存し直してください";
        case Cell::Kind::BadNumber:
            return "数値として読めないか範囲外です (\"" + c.text + "\")";
        case Cell::Kind::Empty:
        case Cell::Kind::Number:
        case Cell::Kind::Text:
            break;
    }
    return {};
}

// A field that has a problem becomes "0" so the record keeps its shape; an empty cell gives the
// empty field and is a problem only when the field is required.
std::string BookReader::number(const TableView& t, size_t row, int col, const std::string& head,
                               bool required) {
    const Cell& c = cell(t, row, col);
    if (c.kind == Cell::Kind::Number) {
        if (!std::isfinite(c.number)) {
            problem(place(t, row, head) + ": 数値が大きすぎます");
            return "0";
        }
        // number_text keeps the data file free of exponents: 1e-7 is written as "0.0000001".
        return number_text(c.number);
    }
    if (const std::string why = unusable(c); !why.empty()) {
        problem(place(t, row, head) + ": " + why);
        return "0";
    }
    if (c.empty()) {
        if (required) problem(place(t, row, head) + ": 値が空です");
        return "";
    }
    double v = 0;
    // A text cell that parses as a finite number is accepted, so "12" typed as text reads as 12.
    if (DataFile::parse_number(c.text, v) && std::isfinite(v)) return number_text(v);
    problem(place(t, row, head) + ": 数値ではありません (\"" + c.text + "\")");
    return "0";
}

// A field that has a problem becomes "?" so the record keeps its shape.
std::string BookReader::text(const TableView& t, size_t row, int col, const std::string& head,
                             bool required) {
    const Cell& c = cell(t, row, col);
    if (const std::string why = unusable(c); !why.empty()) {
        problem(place(t, row, head) + ": " + why);
        return "?";
    }
    std::string s = cell_text(c);
    if (s.empty()) {
        if (required) problem(place(t, row, head) + ": 値が空です");
        return "";
    }
    if (s.find_first_of("\"\r\n\t") != std::string::npos) {
        problem(place(t, row, head) + ": 二重引用符・改行・タブは使えません");
        return "?";
    }
    // Blanks around a text and commas in it survive only inside quotes.
    if (s.find(',') != std::string::npos || s.front() == ' ' || s.back() == ' ')
        return "\"" + s + "\"";
    return s;
}

// Only 0 and 1 as numbers and the listed yes or no words after width folding are read; anything
// else is a problem and counts as not marked.
bool BookReader::existing_mark(const TableView& t, size_t row, int col, const std::string& head) {
    const Cell& c = cell(t, row, col);
    switch (c.kind) {
        case Cell::Kind::Empty:
            return false;
        case Cell::Kind::Number:
            if (c.number == 0 || c.number == 1) return c.number == 1;
            break;
        case Cell::Kind::Bool:
            return c.text == "TRUE";
        case Cell::Kind::Text: {
            const std::string t = fold_width(c.text);
            for (const char* yes : {"1", "○", "〇", "◯", "●", "TRUE", "true", "True", "既設"})
                if (t == yes) return true;
            for (const char* no : {"", "0", "FALSE", "false", "False"})
                if (t == no) return false;
            break;
        }
        default:
            break;
    }
    problem(place(t, row, head) + ": 既設の印として読めません (\"" + cell_text(c) +
            "\"、既設なら 1 か ○、そうでなければ空にしてください)");
    return false;
}

std::map<std::string, size_t> BookReader::params(const TableView& t,
                                                 const std::vector<std::string>& keys) {
    // The 項目 and 値 columns are both required; 値 is looked up only to report it when missing.
    std::map<std::string, size_t> at;
    const int key_col = column(t, "項目", true);
    column(t, "値", true);
    if (key_col < 0) return at;
    for (size_t row : t.rows) {
        std::string key = cell_text(cell(t, row, key_col));
        // Keys match exactly or after width folding and are stored under their canonical spelling,
        // so later lookups by Param key find them.
        const auto known = std::find_if(keys.begin(), keys.end(), [&](const std::string& k) {
            return k == key || fold_width(k) == fold_width(key);
        });
        if (known != keys.end()) key = *known;
        if (known == keys.end()) {
            problem(place(t, row, "項目") + ": 不明な項目 \"" + key + "\"");
            continue;
        }
        // A key given twice keeps its first row, and the second is a problem.
        if (at.count(key)) {
            problem(place(t, row, "項目") + ": 項目 " + key + " が二度あります");
            continue;
        }
        at[key] = row;
    }
    // Every expected key must have a row; a missing one is a problem, and the callers then leave
    // its field empty.
    for (const std::string& k : keys)
        if (!at.count(k))
            problem(t.sheet->name + " シート: 表「" + t.title + "」に項目 " + k +
                    " の行がありません");
    return at;
}

DataFromBook BookReader::read() {
    // Reading stops after the first two steps when they fail, leaving data_text empty and only the
    // problems; the later steps assume the tables they found.
    if (!control_sheet() || !network_sheet()) return std::move(out_);
    control_records();
    demand_sheet();
    names_section();
    pipes_sheet();
    sizing_sheet();
    network_records();
    loops_sheet();
    nodes_sheet();
    misc_sheet();
    adjust_sheet();
    // The steps above write the sections in the data file's order, so their call order must not
    // change.
    out_.data_text = file_.take();
    return std::move(out_);
}

// The 制御 sheet: the control items, the kind and the cases; false when the
// book has not the shape of a data file book or its control items are wrong.
bool BookReader::control_sheet() {
    control_place = sheet_place(kControl);
    // Each table ends at the other's title, so the two can stand in either order on the sheet.
    control = table(kControl, "制御", {"制御", "ケース"});
    cases = table(kControl, "ケース", {"制御", "ケース"});
    if (!control || !cases) {
        // The shape problem goes first, ahead of the problems the table lookups reported.
        out_.problems.insert(out_.problems.begin(), "ワークブックの形が違います");
        return false;
    }
    std::vector<std::string> keys;
    for (const Param& p : kControlParams) keys.push_back(p.key);
    at = params(*control, keys);
    // The 値 column is not required here, since params has already reported it missing.
    const int value_col = column(*control, "値", false);
    for (const Param& p : kControlParams) {
        if (!at.count(p.key)) continue;
        const size_t row = at[p.key];
        // Text items may be empty; number items are required.
        std::string v = p.text ? text(*control, row, value_col, p.key, false)
                               : number(*control, row, value_col, p.key, true);
        (p.record == 1 ? c1 : p.record == 2 ? c2 : names)[p.index] = v;
    }
    project_kind = as_int(c1[0]);
    flow_mode = as_int(c1[3]);
    diameter_mode = as_int(c1[4]);
    kind = project_kind_of(project_kind);
    // Reported only when the 業種 row exists; a missing row has been reported by params.
    if (kind == ProjectKind::Unknown && at.count("業種"))
        problem(place(*control, at["業種"], "業種") + ": 1 (水道) か 2 (農水) です");
    agricultural = kind == ProjectKind::Agricultural;
    const int case_name_col = column(*cases, "ケース名", true);
    for (size_t row : cases->rows)
        names.push_back(text(*cases, row, case_name_col, "ケース名", false));
    // One less than the names, since names[0] is the project name; a book without cases is
    // refused.
    case_count = static_cast<int>(names.size()) - 1;
    if (case_count == 0) problem(sheet_place(kControl) + ": 表「ケース」にケースがありません");
    // Any problem so far stops the whole read, since the later steps depend on the control items.
    return out_.problems.empty();
}

// The 管網 sheet first: the node order of every node table, and the type
// and price tables whose rows the control records count.
bool BookReader::network_sheet() {
    net = table(kNetwork, title(DataSection::NetworkRecords), {title(DataSection::NetworkRecords)});
    pipes = table(kPipes, "管種", {"管種", title(DataSection::UnitPrices)});
    prices =
        table(kPipes, title(DataSection::UnitPrices), {"管種", title(DataSection::UnitPrices)});
    // Only a missing table stops the read here; problems in the rows are recorded and reading goes
    // on.
    if (!net || !pipes || !prices) return false;
    type_count = static_cast<int>(pipes->rows.size());
    // Whether the network records carry the three type columns depends on the project kind and the
    // number of pipe type rows.
    with_types = records_have_type_columns(project_kind, type_count);
    {
        const int name_col = column(*net, "節点", true);
        int succ[3], diam[3], len[3], type[3];
        for (int j = 0; j < 3; ++j) {
            const std::string k = std::to_string(j + 1);
            succ[j] = column(*net, "後続点" + k, true);
            diam[j] = column(*net, "口径" + k + "(mm)", true);
            len[j] = column(*net, "距離" + k + "(m)", true);
            // A water-supply book without pipe types may leave the type columns out.
            type[j] = column(*net, "管種" + k, with_types && agricultural);
        }
        const int in_col = column(*net, "入", true);
        const int out_col = column(*net, "出", true);
        // A book made before the 既設 columns has none: no pipe is marked.
        int existing[3];
        // The 既設 columns are optional; a book without them marks no pipe.
        for (int j = 0; j < 3; ++j) existing[j] = column(*net, existing_head(j + 1), false);
        for (size_t row : net->rows) {
            std::vector<std::string> f;
            std::string name = text(*net, row, name_col, "節点", true);
            // "E" is refused because it is the name that ends the network records in the data
            // file.
            if (name == "E") problem(place(*net, row, "節点") + ": 節点名 E は使えません");
            if (node_row.count(name))
                problem(place(*net, row, "節点") + ": 節点 " + name + " が二度あります (" +
                        std::to_string(node_row[name] + 1) + " 行)");
            node_row.emplace(name, row);
            node_names.push_back(name);
            f.push_back(name);
            std::string s[3];
            for (int j = 0; j < 3; ++j) {
                s[j] = text(*net, row, succ[j], "後続点" + std::to_string(j + 1), false);
                f.push_back(s[j]);
                // Only filled successors make pipes; loops_sheet looks up these pairs.
                if (!s[j].empty()) pipe_pairs.insert({name, s[j]});
            }
            for (int j = 0; j < 3; ++j)
                f.push_back(number(*net, row, diam[j], "口径" + std::to_string(j + 1) + "(mm)",
                                   !s[j].empty()));
            for (int j = 0; j < 3; ++j)
                f.push_back(number(*net, row, len[j], "距離" + std::to_string(j + 1) + "(m)",
                                   !s[j].empty()));
            if (with_types)
                for (int j = 0; j < 3; ++j)
                    f.push_back(number(*net, row, type[j], "管種" + std::to_string(j + 1), false));
            f.push_back(number(*net, row, in_col, "入", true));
            f.push_back(number(*net, row, out_col, "出", true));
            for (int j = 0; j < 3; ++j) {
                if (existing[j] < 0) continue;
                const std::string head = existing_head(j + 1);
                if (!existing_mark(*net, row, existing[j], head)) continue;
                if (s[j].empty())
                    problem(place(*net, row, head) + ": 後続点" + std::to_string(j + 1) +
                            " が空の管路に既設の印があります");
                else
                    out_.existing_pipes.push_back({cell_text(cell(*net, row, name_col)),
                                                   cell_text(cell(*net, row, succ[j]))});
            }
            net_lines.push_back(std::move(f));
            net_places.push_back(row_place(*net, row));
        }
        if (net->rows.empty()) problem(sheet_place(kNetwork) + ": 節点がありません");
        // More than 400 nodes is a problem, though the rows are still read.
        if (net->rows.size() > 400)
            problem(sheet_place(kNetwork) + ": 節点は 400 までです (" +
                    std::to_string(net->rows.size()) + ")");
    }
    return true;
}

// The rows of a node table, matched to the nodes of 管網 by name.
std::map<std::string, size_t> BookReader::rows_by_node(const TableView& t, int name_col,
                                                       bool every_node) {
    // Empty names, names not on the 管網 sheet and repeated names are problems; the first row of a
    // repeated name is the one kept.
    std::map<std::string, size_t> rows;
    for (size_t row : t.rows) {
        std::string name = cell_text(cell(t, row, name_col));
        if (name.empty()) {
            problem(place(t, row, "節点") + ": 値が空です");
        } else if (!node_row.count(name)) {
            problem(place(t, row, "節点") + ": 節点 " + name + " は管網シートにありません");
        } else if (rows.count(name)) {
            problem(place(t, row, "節点") + ": 節点 " + name + " が二度あります (" +
                    std::to_string(rows[name] + 1) + " 行)");
        } else {
            rows[name] = row;
        }
    }
    // With every_node each node of the 管網 sheet must have a row, reported with its 管網 row.
    if (every_node)
        for (const std::string& n : node_names)
            if (!rows.count(n))
                problem(t.sheet->name + " シート: 管網シート " + std::to_string(node_row[n] + 1) +
                        " 行の節点 " + n + " の行がありません");
    return rows;
}

// The control records, with the counts taken from the rows of their tables.
void BookReader::control_records() {
    // c1[1] is the number of pipe type rows and c1[2] the number of price rows, counted rather
    // than typed in.
    c1[1] = std::to_string(type_count);
    c1[2] = std::to_string(prices->rows.size());
    // Counts from the rows of later sheets, filled in when those are read.
    std::string misc_kinds = "0", adjust_nodes = "0";
    // With 流量 = 1 the 雑給水 tables are not read and the kinds count stays 0.
    if (flow_mode != 1) {
        misc_kinds_t = table(kMisc, title(DataSection::MiscKinds),
                             {title(DataSection::MiscKinds), title(DataSection::MiscPerNode)});
        misc_nodes_t = table(kMisc, title(DataSection::MiscPerNode),
                             {title(DataSection::MiscKinds), title(DataSection::MiscPerNode)});
        if (misc_kinds_t) misc_kinds = std::to_string(misc_kinds_t->rows.size());
    }
    adjust_t = table(kAdjust, title(DataSection::AdjustNodes), {title(DataSection::AdjustNodes)});
    if (adjust_t) adjust_nodes = std::to_string(adjust_t->rows.size());
    // Agricultural books count one case fewer: three case rows write 2.
    c2[3] = std::to_string(agricultural ? case_count - 1 : case_count);
    c2[4] = misc_kinds;
    c2[5] = adjust_nodes;
    // The title line of the data file gets the first place, ahead of the first section's two.
    file_.title(names[0].empty() ? "ワークブックから作成" : names[0] + " (ワークブックから作成)");
    out_.line_place.push_back(control_place);
    header(DataSection::ControlRecord1, control_place);
    emit(c1, row_place(*control, at.count("業種") ? at["業種"] : control->rows.front()));
    header(DataSection::ControlRecord2, control_place);
    emit(c2, row_place(*control, at.count("計算(m)") ? at["計算(m)"] : 0));
}

// The 需要 sheet: the water-supply or the agricultural parameters and tables.
void BookReader::demand_sheet() {
    // Water supply with 流量 ≠ 1 writes the parameters, with the number of peak ratio rows as their
    // third field, then one pair per ratio row.
    if (!agricultural && flow_mode != 1) {
        const std::vector<std::string> titles{title(DataSection::WaterSupplyParameters),
                                              title(DataSection::PeakRatios)};
        auto p = table(kDemand, title(DataSection::WaterSupplyParameters), titles);
        auto t = table(kDemand, title(DataSection::PeakRatios), titles);
        // Both tables must be found, or neither section is written; the missing one has been
        // reported.
        if (p && t) {
            auto pa = params(*p, {"給水(L/人/日)", "最大"});
            const int vc = column(*p, "値", false);
            std::vector<std::string> f(3);
            if (pa.count("給水(L/人/日)"))
                f[0] = number(*p, pa["給水(L/人/日)"], vc, "給水(L/人/日)", true);
            if (pa.count("最大")) f[1] = number(*p, pa["最大"], vc, "最大", true);
            f[2] = std::to_string(t->rows.size());
            header(DataSection::WaterSupplyParameters, sheet_place(kDemand));
            emit(f, sheet_place(kDemand));
            header(DataSection::PeakRatios, sheet_place(kDemand));
            const int pc = column(*t, "人口(人)", true), rc = column(*t, "時間係数", true);
            for (size_t row : t->rows)
                emit({number(*t, row, pc, "人口(人)", true), number(*t, row, rc, "時間係数", true)},
                     row_place(*t, row));
        }
    }
    std::vector<std::vector<std::string>> secondary_lines;
    std::vector<std::string> secondary_places;
    if (agricultural) {
        const std::vector<std::string> titles{title(DataSection::AgriculturalParameters), "土壌",
                                              title(DataSection::SecondarySources)};
        auto p = table(kDemand, title(DataSection::AgriculturalParameters), titles);
        std::optional<TableView> soils;
        // The soil table is read only when 流量 ≠ 1; otherwise the soil count is written as 0.
        if (flow_mode != 1) soils = table(kDemand, "土壌", titles);
        auto sources = table(kDemand, title(DataSection::SecondarySources), titles);
        if (p && sources) {
            auto pa = params(*p, {"散水", "管水"});
            const int vc = column(*p, "値", false);
            std::vector<std::string> f(4);
            if (pa.count("散水")) f[0] = number(*p, pa["散水"], vc, "散水", true);
            if (pa.count("管水")) f[1] = number(*p, pa["管水"], vc, "管水", true);
            // The third and fourth fields are the counts of source rows and soil rows, taken from
            // the tables.
            f[2] = std::to_string(sources->rows.size());
            f[3] = std::to_string(soils ? soils->rows.size() : 0);
            header(DataSection::AgriculturalParameters, sheet_place(kDemand));
            emit(f, sheet_place(kDemand));
            if (soils) {
                const char* heads[] = {"土壌名", "代かき減水深(mm/日)", "管理減水深(mm/日)",
                                       "普通期減水深(mm/日)"};
                const DataSection sections[] = {DataSection::SoilNames, DataSection::PuddlingDepth,
                                                DataSection::ManagementDepth,
                                                DataSection::OrdinaryDepth};
                // Four sections, one per soil column, each holding one record per soil row.
                for (int k = 0; k < 4; ++k) {
                    const int col = column(*soils, heads[k], true);
                    header(sections[k], sheet_place(kDemand));
                    for (size_t row : soils->rows)
                        emit({k == 0 ? text(*soils, row, col, heads[k], false)
                                     : number(*soils, row, col, heads[k], true)},
                             row_place(*soils, row));
                }
            }
            const int nc = column(*sources, "節点", true);
            for (size_t row : sources->rows) {
                std::vector<std::string> f2{text(*sources, row, nc, "節点", true)};
                // A source node not on the 管網 sheet is only a warning, not a problem.
                if (!f2[0].empty() && !node_row.count(f2[0]))
                    warning(place(*sources, row, "節点") + ": 節点 " + f2[0] +
                            " は管網シートにありません");
                for (int c = 1; c <= case_count; ++c) {
                    const std::string h = "流量" + std::to_string(c) + "(L/s)";
                    // One flow column per case, headed 流量k(L/s) with k from 1.
                    f2.push_back(number(*sources, row, column(*sources, h, true), h, true));
                }
                secondary_lines.push_back(std::move(f2));
                secondary_places.push_back(row_place(*sources, row));
            }
            // With no source rows the secondary sources section is left out.
            if (!sources->rows.empty()) {
                header(DataSection::SecondarySources, sheet_place(kDemand));
                for (size_t i = 0; i < secondary_lines.size(); ++i)
                    emit(secondary_lines[i], secondary_places[i]);
            }
        }
    }
}

// The project and case names.
void BookReader::names_section() {
    // One record: the project name, then the case names in order.
    header(DataSection::Names, control_place);
    {
        std::vector<std::string> f{names[0]};
        for (int c = 1; c <= case_count; ++c) f.push_back(names[c]);
        emit(f, row_place(*cases, cases->rows.empty() ? 0 : cases->rows.front()));
    }
}

// The 管種・単価 sheet: the pipe types and the unit prices.
void BookReader::pipes_sheet() {
    // The four type sections are written only when the records carry types; each is one record
    // holding a field per type row, with C values only for agricultural books.
    if (with_types) {
        const int nc = column(*pipes, "管種名", true);
        const int cc = agricultural ? column(*pipes, "Ｃ値", true) : -1;
        const int lo = column(*pipes, "最小口径(mm)", true);
        const int hi = column(*pipes, "最大口径(mm)", true);
        auto section = [&](DataSection s, auto value) {
            header(s, sheet_place(kPipes));
            std::vector<std::string> f;
            for (size_t row : pipes->rows) f.push_back(value(row));
            emit(f, sheet_place(kPipes));
        };
        section(DataSection::PipeTypeNames,
                [&](size_t row) { return text(*pipes, row, nc, "管種名", false); });
        if (agricultural)
            section(DataSection::PipeTypeC,
                    [&](size_t row) { return number(*pipes, row, cc, "Ｃ値", true); });
        section(DataSection::PipeTypeMinDiameter,
                [&](size_t row) { return number(*pipes, row, lo, "最小口径(mm)", true); });
        section(DataSection::PipeTypeMaxDiameter,
                [&](size_t row) { return number(*pipes, row, hi, "最大口径(mm)", true); });
    }
    {
        header(DataSection::UnitPrices, sheet_place(kPipes));
        const int dc = column(*prices, "口径(mm)", true);
        // The price with no pipe type and the prices per type may be empty; the diameter is
        // required.
        const int pc = column(*prices, "単価 管種なし(円/m)", true);
        std::vector<int> tc;
        for (int t = 1; t <= type_count; ++t)
            tc.push_back(column(*prices, "単価 管種" + std::to_string(t) + "(円/m)", true));
        for (size_t row : prices->rows) {
            std::vector<std::string> f{number(*prices, row, dc, "口径(mm)", true),
                                       number(*prices, row, pc, "単価 管種なし(円/m)", false)};
            // The diameter field as written, kept for sizing_sheet's comparison.
            sizes.push_back(f[0]);
            for (int t = 1; t <= type_count; ++t)
                f.push_back(number(*prices, row, tc[t - 1],
                                   "単価 管種" + std::to_string(t) + "(円/m)", false));
            emit(f, row_place(*prices, row));
        }
    }
}

// The 口径決定 sheet: the size bands and the provisional values of the cases.
void BookReader::sizing_sheet() {
    // Sizing data is read only when 管口 = 0, the same condition the writer uses.
    if (diameter_mode == 0) {
        const std::vector<std::string> titles{"口径帯", "仮定"};
        auto bands = table(kSizing, "口径帯", titles);
        auto prov = table(kSizing, "仮定", titles);
        if (bands && prov) {
            // The bands must match the price table row for row, and 仮定 must have one row per case.
            if (bands->rows.size() != sizes.size())
                problem(sheet_place(kSizing) + ": 表「口径帯」の行数 " +
                        std::to_string(bands->rows.size()) + " が単価表の口径の数 " +
                        std::to_string(sizes.size()) + " と違います");
            if (prov->rows.size() != static_cast<size_t>(case_count))
                problem(sheet_place(kSizing) + ": 表「仮定」の行数 " +
                        std::to_string(prov->rows.size()) + " がケースの数 " +
                        std::to_string(case_count) + " と違います");
            const int dc = column(*bands, "口径(mm)", true);
            const int lc = column(*bands, "最小(mm)", true);
            const int hc = column(*bands, "最大(mm)", true);
            std::vector<std::string> lo, hi, lo_places;
            for (size_t k = 0; k < bands->rows.size(); ++k) {
                const size_t row = bands->rows[k];
                std::string d = number(*bands, row, dc, "口径(mm)", true);
                // Both values are number_text forms, so 100 and 100.0 compare equal.
                if (k < sizes.size() && d != sizes[k])
                    problem(place(*bands, row, "口径(mm)") + ": 口径 " + d + " が単価表の " +
                            std::to_string(k + 1) + " 番目の口径 " + sizes[k] + " と違います");
                lo.push_back(number(*bands, row, lc, "最小(mm)", true));
                hi.push_back(number(*bands, row, hc, "最大(mm)", true));
            }
            // The band minima and maxima are one record each, a field per band row.
            header(DataSection::BandMinimum, sheet_place(kSizing));
            emit(lo, sheet_place(kSizing));
            header(DataSection::BandMaximum, sheet_place(kSizing));
            emit(hi, sheet_place(kSizing));
            const int pdc = column(*prov, "仮口径(mm)", true);
            const int pgc = column(*prov, "仮動水勾配(‰)", true);
            std::vector<std::string> pd, pg;
            for (size_t row : prov->rows) {
                pd.push_back(number(*prov, row, pdc, "仮口径(mm)", true));
                pg.push_back(number(*prov, row, pgc, "仮動水勾配(‰)", true));
            }
            header(DataSection::ProvisionalDiameter, sheet_place(kSizing));
            emit(pd, sheet_place(kSizing));
            header(DataSection::ProvisionalGradient, sheet_place(kSizing));
            emit(pg, sheet_place(kSizing));
        }
    }
}

// The network records read from the 管網 sheet, and the "E" record.
void BookReader::network_records() {
    header(DataSection::NetworkRecords, sheet_place(kNetwork));
    for (size_t i = 0; i < net_lines.size(); ++i) emit(net_lines[i], net_places[i]);
    {
        // The end record: "E", three empty successors and "0" in every other field, 12 or 15
        // fields to match the records.
        std::vector<std::string> end(with_types ? 15 : 12, "0");
        end[0] = "E";
        end[1] = end[2] = end[3] = "";
        emit(end, sheet_place(kNetwork));
    }
}

// The 管網構成 sheet: the loop list.
void BookReader::loops_sheet() {
    header(DataSection::LoopList, sheet_place(kLoops));
    if (auto loops = table(kLoops, "管網構成", {"管網構成"})) {
        // Every column whose heading starts with 節点, in sheet order; with none, 節点1 is reported as
        // missing.
        std::vector<std::pair<int, std::string>> cols;  // (column, heading) of 節点k
        for (size_t c = 0; c < loops->heads.size(); ++c)
            if (loops->heads[c].rfind("節点", 0) == 0)
                cols.push_back({static_cast<int>(c), loops->heads[c]});
        if (cols.empty()) column(*loops, "節点1", true);
        size_t fields = 1;
        for (size_t k = 0; k < loops->rows.size(); ++k) {
            const size_t row = loops->rows[k];
            std::vector<std::string> f;
            bool gap = false;
            std::string prev;
            for (const auto& [c, head] : cols) {
                std::string n = text(*loops, row, c, head, false);
                if (n.empty()) {
                    gap = true;
                    continue;
                }
                // A name after an empty cell in the same row is a problem: a loop is written from
                // the left without gaps.
                if (gap) {
                    problem(place(*loops, row, head) +
                            ": 前の欄が空です (一つの管網は左から続けて書きます)");
                    gap = false;
                }
                if (n == "E") problem(place(*loops, row, head) + ": 節点名 E は使えません");
                // Each step of a loop should be a pipe of the 管網 sheet in either direction; a
                // missing one is only a warning.
                if (!prev.empty() && !pipe_pairs.count({prev, n}) && !pipe_pairs.count({n, prev}))
                    warning(place(*loops, row, head) + ": " + prev + " - " + n +
                            " の管路が管網シートにありません (管網が閉じていません)");
                prev = n;
                f.push_back(n);
            }
            // Counts the loop's names plus the empty separator between loops; with the E added at
            // the start, two loops of 4 names give 1 + 4 + 5 = 10.
            fields += f.size() + (k ? 1 : 0);
            // Each loop after the first follows an empty field, the separator the data file uses
            // between loops.
            if (k) emit({""}, row_place(*loops, row));
            emit(f, row_place(*loops, row));
        }
        if (fields > 1000)
            problem(sheet_place(kLoops) + ": 管網構成の欄は E を含めて 1000 までです (" +
                    std::to_string(fields) + ")");
    }
    // The "E" that ends the loop list is written even without a 管網構成 table.
    emit({"E"}, sheet_place(kLoops));
}

// The 節点 sheet: the node data and the node flows.
void BookReader::nodes_sheet() {
    if (auto nodes = table(kNodes, "節点", {"節点"})) {
        const int nc = column(*nodes, "節点", true);
        // Every 管網 node must have a row on the 節点 sheet, matched by name, so the sheet's row order
        // is free.
        auto rows = rows_by_node(*nodes, nc, true);
        auto col = [&](const std::string& h) { return column(*nodes, h, true); };
        auto node_section = [&](DataSection title, const std::vector<std::string>& heads,
                                const std::vector<bool>& required) {
            std::vector<int> cols;
            for (const auto& h : heads) cols.push_back(col(h));
            header(title, sheet_place(kNodes));
            // Records follow the 管網 node order; a node without a row is left out, having been
            // reported as a problem.
            for (const std::string& n : node_names) {
                if (!rows.count(n)) continue;
                const size_t row = rows[n];
                std::vector<std::string> f{text(*nodes, row, nc, "節点", true)};
                for (size_t k = 0; k < heads.size(); ++k)
                    f.push_back(number(*nodes, row, cols[k], heads[k], required[k]));
                emit(f, row_place(*nodes, row));
            }
        };
        std::vector<std::string> flow_heads{"ＧＨ(m)"};
        for (int c = 1; c <= case_count; ++c)
            flow_heads.push_back("流量" + std::to_string(c) + "(L/s)");
        // 流量 = 0 writes node data, 1 node flows, any other value both, from the same rows.
        if (flow_mode != 1) {
            if (agricultural)
                node_section(DataSection::NodeData, {"面積(m2)", "ＧＨ(m)", "日数", "土壌"},
                             {false, true, false, false});
            else
                node_section(DataSection::NodeData,
                             {"現在(人)", "未来(人)", "消火栓(m3/日)", "ＧＨ(m)", "日数"},
                             {false, false, false, true, false});
        }
        if (flow_mode != 0)
            node_section(DataSection::NodeFlows, flow_heads,
                         std::vector<bool>(flow_heads.size(), true));
    }
}

// The 雑給水 sheet: the kinds and the quantities per node.
void BookReader::misc_sheet() {
    // Needs both tables and at least one kind; otherwise no 雑給水 section is written.
    if (flow_mode != 1 && misc_kinds_t && misc_nodes_t && !misc_kinds_t->rows.empty()) {
        const int nc = column(*misc_kinds_t, "種別名", true);
        const int uc = column(*misc_kinds_t, "単位給水量(L/日)", true);
        header(DataSection::MiscKinds, sheet_place(kMisc));
        for (size_t row : misc_kinds_t->rows)
            emit({text(*misc_kinds_t, row, nc, "種別名", false),
                  number(*misc_kinds_t, row, uc, "単位給水量(L/日)", true)},
                 row_place(*misc_kinds_t, row));
        const int mc = column(*misc_nodes_t, "節点", true);
        // Not every node needs a row here.
        auto rows = rows_by_node(*misc_nodes_t, mc, false);
        std::vector<int> qc;
        for (size_t k = 1; k <= misc_kinds_t->rows.size(); ++k)
            qc.push_back(column(*misc_nodes_t, "数量" + std::to_string(k), true));
        header(DataSection::MiscPerNode, sheet_place(kMisc));
        for (const std::string& n : node_names) {
            std::vector<std::string> f{n};
            std::string where = sheet_place(kMisc);
            if (rows.count(n)) {
                const size_t row = rows[n];
                where = row_place(*misc_nodes_t, row);
                f[0] = text(*misc_nodes_t, row, mc, "節点", true);
                for (size_t k = 0; k < qc.size(); ++k)
                    f.push_back(
                        number(*misc_nodes_t, row, qc[k], "数量" + std::to_string(k + 1), false));
            } else {
                // A node without a row draws no miscellaneous supply.
                f[0] = text(*net, node_row[n], column(*net, "節点", false), "節点", true);
                for (size_t k = 0; k < qc.size(); ++k) f.push_back("0");
            }
            emit(f, where);
        }
    }
}

// The 加減圧 sheet: the pressure-adjustment nodes.
void BookReader::adjust_sheet() {
    if (adjust_t && !adjust_t->rows.empty()) {
        const int nc = column(*adjust_t, "節点", true);
        const int sc = column(*adjust_t, "設定(m)", true);
        header(DataSection::AdjustNodes, sheet_place(kAdjust));
        for (size_t row : adjust_t->rows) {
            std::string n = text(*adjust_t, row, nc, "節点", true);
            // The node check uses the raw cell text; a node not on the 管網 sheet is only a warning.
            if (!n.empty() && !node_row.count(cell_text(cell(*adjust_t, row, nc))))
                warning(place(*adjust_t, row, "節点") + ": 節点 " + n +
                        " は管網シートにありません");
            emit({n, number(*adjust_t, row, sc, "設定(m)", true)}, row_place(*adjust_t, row));
        }
    }
}

}  // namespace

// The sheet that holds each section's values; BookWriter names its sheets through it.
const char* sheet_of_section(DataSection s) {
    switch (s) {
        case DataSection::ControlRecord1:
        case DataSection::ControlRecord2:
        case DataSection::Names:
            return kControl;
        case DataSection::WaterSupplyParameters:
        case DataSection::PeakRatios:
        case DataSection::AgriculturalParameters:
        case DataSection::SoilNames:
        case DataSection::PuddlingDepth:
        case DataSection::ManagementDepth:
        case DataSection::OrdinaryDepth:
        case DataSection::SecondarySources:
            return kDemand;
        case DataSection::PipeTypeNames:
        case DataSection::PipeTypeC:
        case DataSection::PipeTypeMinDiameter:
        case DataSection::PipeTypeMaxDiameter:
        case DataSection::UnitPrices:
            return kPipes;
        case DataSection::BandMinimum:
        case DataSection::BandMaximum:
        case DataSection::ProvisionalDiameter:
        case DataSection::ProvisionalGradient:
            return kSizing;
        case DataSection::NetworkRecords:
            return kNetwork;
        case DataSection::LoopList:
            return kLoops;
        case DataSection::NodeData:
        case DataSection::NodeFlows:
            return kNodes;
        case DataSection::MiscKinds:
        case DataSection::MiscPerNode:
            return kMisc;
        case DataSection::AdjustNodes:
            return kAdjust;
    }
    // Reached only for a value outside the listed cases.
    return kControl;
}

// read_csv_dir looks for one CSV file per name, in this order.
const std::vector<std::string>& sheet_names() {
    static const std::vector<std::string> names{kControl, kDemand,          kPipes, kSizing,
                                                kNetwork, kLoops,           kNodes, kMisc,
                                                kAdjust,  kExplanationSheet};
    return names;
}

// The first sheet with the name, or null when there is none.
const Sheet* Book::find(const std::string& name) const {
    for (const Sheet& s : sheets)
        if (s.name == name) return &s;
    return nullptr;
}

std::string number_text(double v) {
    // Zero, negative zero included, gives "0" and never "-0".
    if (v == 0) return "0";  // also -0
    char buf[400];
    // Fixed notation, so no exponent: 1e-7 gives "0.0000001" and 2.5 gives "2.5"; 400 bytes hold
    // the digits of the largest double.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

// Lines are 1-based; a line outside line_place has no place and gives the empty string.
std::string DataFromBook::place_of_line(int line) const {
    if (line < 1 || static_cast<size_t>(line) > line_place.size()) return {};
    return line_place[static_cast<size_t>(line) - 1];
}

BookFromData book_from_data(const QuietRead& r, const std::vector<PipeEnds>& existing) {
    // Only a complete read can be turned into a book; otherwise the error is reported with its
    // line and section.
    if (!r.complete)
        throw std::runtime_error(describe(Location::data_line({}, r.error_line, r.error_section)) +
                                 ": " + r.error + " (--check で確かめてください)");
    return BookWriter(r, existing).build();
}

// The problems and warnings come back in the result rather than as an exception.
DataFromBook data_from_book(const Book& book) {
    return BookReader(book).read();
}

}  // namespace pna::prep
