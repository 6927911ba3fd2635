/*
 * Describes every data file section in one table: its name, how many records it has, its fields
 * with units, value kinds and repeat counts, and which earlier item gives those counts. A
 * FileShape, built from the control data or learned while writing, decides which sections and
 * fields a file holds. From the table and a shape, the functions here derive presence, record
 * sizes, field headings, header lines and the wording of item references. The reader and the
 * writer both go through these functions, so both sides spell and count a section the same way.
 */
#include "model/data_layout.h"

#include <stdexcept>

#include "model/project_rules.h"
#include "model/tables.h"

namespace pna {

namespace {

using enum ValueKind;
using R = RecordCount;
using P = Repeat;

const std::vector<SectionLayout>& table() {
    // Entries must stay in DataSection order, since layout_of indexes this vector by the enum
    // value. Each field lists its name, unit, value kind, optionally how it repeats and in which
    // projects it appears.
    static const std::vector<SectionLayout> sections = {
        {DataSection::ControlRecord1,
         "制御レコード1",
         R::One,
         {{"業種", "", Integer},
          {"管種数", "", Integer},
          {"口径数", "", Integer},
          {"流量", "", Integer},
          {"管口", "", Integer},
          {"検討", "mm", Real},
          {"最小", "mm", Real},
          {"経過", "", Integer},
          {"印刷", "", Integer},
          {"調書", "", Integer},
          {"チエ", "", Integer},
          {"配管", "", Text},
          {"結果", "", Integer}}},
        {DataSection::ControlRecord2,
         "制御レコード2",
         R::One,
         {{"計算", "m", Real},
          {"高水", "m", Real},
          {"低水", "m", Real},
          {"ケース数", "", Integer},
          {"雑給水の種類数", "", Integer},
          {"加減圧節点数", "", Integer}}},
        {DataSection::WaterSupplyParameters,
         "給水量パラメータ",
         R::One,
         {{"給水", "L/人/日", Integer}, {"最大", "", Real}, {"時間係数表の行数", "", Integer}}},
        {DataSection::PeakRatios,
         "時間係数表",
         R::PerPeakRow,
         {{"人口", "人", Real}, {"時間係数", "", Real}},
         CountSource::PeakRows},
        {DataSection::AgriculturalParameters,
         "農水パラメータ",
         R::One,
         {{"散水", "", Real},
          {"管水", "", Integer},
          {"副水源数", "", Integer},
          {"土壌数", "", Integer}}},
        {DataSection::SoilNames,
         "土壌名",
         R::One,
         {{"土壌名", "", Text, P::PerSoil}},
         CountSource::Soils},
        {DataSection::PuddlingDepth,
         "代かき減水深",
         R::One,
         {{"代かき減水深", "mm/日", Real, P::PerSoil}},
         CountSource::Soils},
        {DataSection::ManagementDepth,
         "管理減水深",
         R::One,
         {{"管理減水深", "mm/日", Real, P::PerSoil}},
         CountSource::Soils},
        {DataSection::OrdinaryDepth,
         "普通期減水深",
         R::One,
         {{"普通期減水深", "mm/日", Real, P::PerSoil}},
         CountSource::Soils},
        {DataSection::SecondarySources,
         "副水源",
         R::PerSecondarySource,
         {{"節点", "", Text}, {"流量", "L/s", Real, P::PerCase}},
         CountSource::SecondarySourcesAndCases},
        {DataSection::Names,
         "事業名・ケース名",
         R::One,
         {{"事業名", "", Text}, {"ケース名", "", Text, P::PerCase}},
         CountSource::Cases},
        {DataSection::PipeTypeNames,
         "管種名",
         R::One,
         {{"管種名", "", Text, P::PerPipeType}},
         CountSource::PipeTypes},
        {DataSection::PipeTypeC,
         "Ｃ値",
         R::One,
         {{"Ｃ値", "", Real, P::PerPipeType}},
         CountSource::PipeTypes},
        {DataSection::PipeTypeMinDiameter,
         "管種最小口径",
         R::One,
         {{"最小口径", "mm", Real, P::PerPipeType}},
         CountSource::PipeTypes},
        {DataSection::PipeTypeMaxDiameter,
         "管種最大口径",
         R::One,
         {{"最大口径", "mm", Real, P::PerPipeType}},
         CountSource::PipeTypes},
        {DataSection::UnitPrices,
         "単価表",
         R::PerSize,
         {{"口径", "mm", Real},
          {"単価 管種なし", "円/m", Real},
          {"単価 管種", "円/m", Real, P::PerPipeType}},
         CountSource::Sizes},
        {DataSection::BandMinimum,
         "口径帯最小",
         R::One,
         {{"最小", "mm", Real, P::PerSize}},
         CountSource::Sizes},
        {DataSection::BandMaximum,
         "口径帯最大",
         R::One,
         {{"最大", "mm", Real, P::PerSize}},
         CountSource::Sizes},
        {DataSection::ProvisionalDiameter,
         "仮口径",
         R::One,
         {{"仮口径", "mm", Real, P::PerCase}},
         CountSource::Cases},
        {DataSection::ProvisionalGradient,
         "仮動水勾配",
         R::One,
         {{"仮動水勾配", "‰", Real, P::PerCase}},
         CountSource::Cases},
        {DataSection::NetworkRecords,
         "管網データ",
         R::UpToEndRecord,
         {{"節点", "", Text},
          {"後続点", "", Text, P::ThreePipes},
          {"口径", "mm", Real, P::ThreePipes},
          {"距離", "m", Real, P::ThreePipes},
          {"管種", "", Real, P::ThreePipes, FieldUse::WithPipeTypes},
          {"入", "", Real},
          {"出", "", Real}}},
        {DataSection::LoopList, "管網リスト", R::FreeUpToE, {{"節点", "", Text}}},
        {DataSection::NodeData,
         "節点データ",
         R::PerNode,
         {{"節点", "", Text},
          {"現在", "人", Real, P::Once, FieldUse::WaterSupply},
          {"未来", "人", Real, P::Once, FieldUse::WaterSupply},
          {"消火栓", "m3/日", Real, P::Once, FieldUse::WaterSupply},
          {"面積", "m2", Real, P::Once, FieldUse::Agricultural},
          {"ＧＨ", "m", Real},
          {"日数", "", Real},
          {"土壌", "", Real, P::Once, FieldUse::Agricultural}},
         CountSource::Nodes},
        {DataSection::NodeFlows,
         "節点流量",
         R::PerNode,
         {{"節点", "", Text}, {"ＧＨ", "m", Real}, {"流量", "L/s", Real, P::PerCase}},
         CountSource::Nodes},
        {DataSection::MiscKinds,
         "雑給水種別",
         R::PerMiscKind,
         {{"種別名", "", Text}, {"単位給水量", "L/日", Real}},
         CountSource::MiscKinds},
        {DataSection::MiscPerNode,
         "節点別雑給水",
         R::PerNode,
         {{"節点", "", Text}, {"数量", "", Real, P::PerMiscKind}},
         CountSource::Nodes},
        {DataSection::AdjustNodes,
         "加減圧節点",
         R::PerAdjustNode,
         {{"節点", "", Text}, {"設定", "m", Real}},
         CountSource::AdjustNodes},
    };
    return sections;
}

// Network records have the 管種 columns only when records_have_type_columns allows it. 現在, 未来 and
// 消火栓 appear in every non-agricultural file, and 面積 and 土壌 in agricultural ones.
bool field_used(const FieldSpec& f, const FileShape& s) {
    switch (f.use) {
        case FieldUse::Always:
            return true;
        case FieldUse::WaterSupply:
            return s.kind != ProjectKind::Agricultural;
        case FieldUse::Agricultural:
            return s.kind == ProjectKind::Agricultural;
        case FieldUse::WithPipeTypes:
            return records_have_type_columns(s.kind, s.pipe_types);
    }
    // Reached only for a value outside the enumerators.
    return true;
}

int times(Repeat r, const FileShape& s) {
    switch (r) {
        case Repeat::Once:
            return 1;
        case Repeat::ThreePipes:
            return 3;
        case Repeat::PerCase:
            // Counts come from the shape, so a record's width follows the control records: with 3
            // cases a PerCase field takes 3 values.
            return s.cases;
        case Repeat::PerPipeType:
            return s.pipe_types;
        case Repeat::PerSize:
            return s.sizes;
        case Repeat::PerMiscKind:
            return s.misc_kinds;
        case Repeat::PerSoil:
            return s.soils;
    }
    return 1;
}

// "ケースごと": how a header line says a field repeats by a count.
const char* per_text(Repeat r) {
    // Once and ThreePipes have no phrase: a single value needs none, and three pipes are shown as
    // "1-3" on the name.
    switch (r) {
        case Repeat::PerCase:
            return "ケースごと";
        case Repeat::PerPipeType:
            return "管種ごと";
        case Repeat::PerSoil:
            return "土壌ごと";
        case Repeat::PerSize:
            return "口径ごと";
        case Repeat::PerMiscKind:
            return "種別ごと";
        case Repeat::Once:
        case Repeat::ThreePipes:
            break;
    }
    return "";
}

std::string unit_suffix(const FieldSpec& f) {
    // An empty unit adds nothing, so 土壌名 has no parentheses.
    return *f.unit ? std::string("(") + f.unit + ")" : std::string();
}

// A section of one record whose values repeat by a count: read as one list,
// whatever its lines.
bool is_list(const SectionLayout& l) {
    // 土壌名 (one record, PerSoil) is a list. 制御レコード1 (all Once) is not, nor is 管網データ, which is not a
    // single record.
    if (l.records != RecordCount::One) return false;
    for (const FieldSpec& f : l.fields)
        if (f.repeat != Repeat::Once && f.repeat != Repeat::ThreePipes) return true;
    return false;
}

}  // namespace

// The secondary source and soil counts come from the demand parameters, and all other counts from
// the control data.
FileShape file_shape(const ControlData& c, const DemandParameters& p) {
    return {.kind = c.kind(),
            .pipe_types = c.pipe_type_count,
            .sizes = c.size_count,
            .flow_mode = c.flow_mode,
            .diameter_mode = c.diameter_mode,
            .cases = c.case_count,
            .misc_kinds = c.misc_kind_count,
            .adjust_nodes = c.adjust_count,
            .secondary_sources = p.secondary_count,
            .soils = p.soil_count};
}

const std::vector<SectionLayout>& data_layout() {
    return table();
}

const SectionLayout& layout_of(DataSection s) {
    // Depends on the table order matching the enum order.
    return table()[static_cast<size_t>(s)];
}

const char* section_name(DataSection s) {
    return layout_of(s).name;
}

bool section_of_name(const std::string& name, DataSection& s) {
    // Names are matched exactly, so a header spelled differently finds no section and false is
    // returned.
    for (const SectionLayout& l : table())
        if (name == l.name) {
            s = l.section;
            return true;
        }
    return false;
}

bool is_present(DataSection s, const FileShape& f) {
    const bool water = f.kind == ProjectKind::WaterSupply;
    const bool agricultural = f.kind == ProjectKind::Agricultural;
    // 時間係数表 appears only in a water supply file whose flow mode is not 1. 加減圧節点 appears only when
    // the adjust node count is above zero. The control records, names, unit prices, network
    // records and loop list are in every file.
    switch (s) {
        case DataSection::WaterSupplyParameters:
        case DataSection::PeakRatios:
            return water && f.flow_mode != 1;
        case DataSection::AgriculturalParameters:
            return agricultural;
        case DataSection::SoilNames:
        case DataSection::PuddlingDepth:
        case DataSection::ManagementDepth:
        case DataSection::OrdinaryDepth:
            return agricultural && f.flow_mode != 1;
        case DataSection::SecondarySources:
            return agricultural && f.secondary_sources > 0;
        case DataSection::PipeTypeNames:
        case DataSection::PipeTypeMinDiameter:
        case DataSection::PipeTypeMaxDiameter:
            return records_have_type_columns(f.kind, f.pipe_types);
        case DataSection::PipeTypeC:
            // Every kind other than water supply has the Ｃ値 section.
            return !water;
        case DataSection::BandMinimum:
        case DataSection::BandMaximum:
        case DataSection::ProvisionalDiameter:
        case DataSection::ProvisionalGradient:
            return f.diameter_mode == 0;
        case DataSection::NodeData:
            return f.flow_mode != 1;
        case DataSection::NodeFlows:
            return f.flow_mode != 0;
        case DataSection::MiscKinds:
        case DataSection::MiscPerNode:
            return f.flow_mode != 1 && f.misc_kinds > 0;
        case DataSection::AdjustNodes:
            return f.adjust_nodes > 0;
        case DataSection::ControlRecord1:
        case DataSection::ControlRecord2:
        case DataSection::Names:
        case DataSection::UnitPrices:
        case DataSection::NetworkRecords:
        case DataSection::LoopList:
            return true;
    }
    // Reached only for a value outside the enumerators.
    return true;
}

std::vector<std::string> record_field_names(DataSection s, const FileShape& shape) {
    std::vector<std::string> out;
    for (const FieldSpec& f : layout_of(s).fields) {
        if (!field_used(f, shape)) continue;
        // A single field keeps a heading with no number, while a repeated one is numbered from 1.
        // 節点流量 with 2 cases gives 節点, ＧＨ(m), 流量1(L/s), 流量2(L/s).
        if (f.repeat == Repeat::Once) {
            out.push_back(field_heading(f));
            continue;
        }
        for (int k = 1; k <= times(f.repeat, shape); ++k) out.push_back(field_heading(f, k));
    }
    return out;
}

int record_size(DataSection s, const FileShape& shape) {
    const SectionLayout& l = layout_of(s);
    if (l.records == RecordCount::FreeUpToE) return -1;
    // A list may spread over any number of lines, so 0 tells the writer to accept a record of any
    // length.
    if (is_list(l)) return 0;
    int n = 0;
    for (const FieldSpec& f : l.fields)
        if (field_used(f, shape)) n += times(f.repeat, shape);
    return n;
}

std::string header_line(DataSection s, const FileShape& shape) {
    const SectionLayout& l = layout_of(s);
    std::string h = l.name;
    // Only single-field lists get the short form: 代かき減水深 gives "代かき減水深 (mm/日) 土壌ごと". 事業名・ケース名 has
    // two fields and takes the general form.
    if (is_list(l) && l.fields.size() == 1) {
        const FieldSpec& f = l.fields[0];
        if (*f.unit) h += std::string(" (") + f.unit + ")";
        return h + " " + per_text(f.repeat);
    }
    // The loop list header is fixed text that explains its free layout instead of listing fields.
    if (l.records == RecordCount::FreeUpToE)
        return h +
               "  節点 (1 行に一つの管網: 閉合管網は最初の節点を最後に繰り返す; 開路は枝; "
               "管網の間は空行、最後に E)";
    std::string fields;
    for (const FieldSpec& f : l.fields) {
        if (!field_used(f, shape)) continue;
        std::string one = f.name;
        // The three pipe columns share one heading, so 後続点 shows as "後続点1-3" and is not expanded.
        if (f.repeat == Repeat::ThreePipes) one += "1-3";
        one += unit_suffix(f);
        if (*per_text(f.repeat)) one += std::string(" ") + per_text(f.repeat);
        fields += (fields.empty() ? "" : ",") + one;
    }
    // 単価表 gives "単価表  口径(mm),単価 管種なし(円/m),単価 管種(円/m) 管種ごと".
    return h + "  " + fields;
}

std::string item_reference(DataSection s, size_t index) {
    const SectionLayout& l = layout_of(s);
    // at throws out_of_range for an index beyond the fields. ControlRecord2 with index 3 gives
    // "ケース数 (制御レコード2 の 4 番目の項目)".
    return std::string(l.fields.at(index).name) + " (" + l.name + " の " +
           std::to_string(index + 1) + " 番目の項目)";
}

namespace {

struct Item {
    DataSection section;
    size_t index;
};

// The items that say how many values a section reads.
std::vector<Item> count_items(CountSource c) {
    // Each index is a field position in the table and matches the position learn_shape reads it
    // from: ControlRecord2 item 3 is ケース数, ControlRecord1 item 1 is 管種数 and item 2 is 口径数. All
    // three must change together.
    switch (c) {
        case CountSource::None:
        case CountSource::Nodes:
            // The node count comes from the network records, not from any single item, so it is
            // left to count_source_text.
            return {};
        case CountSource::Cases:
            return {{DataSection::ControlRecord2, 3}};
        case CountSource::PeakRows:
            return {{DataSection::WaterSupplyParameters, 2}};
        case CountSource::Soils:
            return {{DataSection::AgriculturalParameters, 3}};
        case CountSource::SecondarySourcesAndCases:
            return {{DataSection::AgriculturalParameters, 2}, {DataSection::ControlRecord2, 3}};
        case CountSource::PipeTypes:
            return {{DataSection::ControlRecord1, 1}};
        case CountSource::Sizes:
            return {{DataSection::ControlRecord1, 2}};
        case CountSource::MiscKinds:
            return {{DataSection::ControlRecord2, 4}};
        case CountSource::AdjustNodes:
            return {{DataSection::ControlRecord2, 5}};
    }
    return {};
}

}  // namespace

bool is_count_item(DataSection s, size_t index) {
    // Every section's count sources are searched, so an item that sets the count of several
    // sections, such as ケース数, still matches.
    for (const SectionLayout& l : table())
        for (const Item& i : count_items(l.count_source))
            if (i.section == s && i.index == index) return true;
    return false;
}

std::string count_source_text(DataSection s) {
    const CountSource c = layout_of(s).count_source;
    // The node count has no item of its own, so it is named by the network section.
    if (c == CountSource::Nodes)
        return std::string(section_name(DataSection::NetworkRecords)) + "の節点の数";
    const std::vector<Item> items = count_items(c);
    if (items.empty()) return {};
    std::string text = item_reference(items[0].section, items[0].index);
    // The second count is named by its item alone.
    for (size_t k = 1; k < items.size(); ++k)
        text += std::string(" と") + layout_of(items[k].section).fields[items[k].index].name;
    return text;
}

std::string field_heading(const FieldSpec& f) {
    return f.name + unit_suffix(f);
}

std::string field_heading(const FieldSpec& f, int k) {
    // With k = 2, 流量 becomes "流量2(L/s)".
    return f.name + std::to_string(k) + unit_suffix(f);
}

void begin_section(DataFile& in, DataSection s) {
    // The name is set before the header is skipped, so the reader already carries this section's
    // name while skipping.
    in.section = section_name(s);
    in.skip_header();
}

}  // namespace pna
