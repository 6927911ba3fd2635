// The layout of the data file, written down once: its sections in reading
// order, the name that diagnostics give each, the header line a made file
// carries, when a section is present, how many records it holds and the fields
// of a record. The readers, the checker, the workbook, the INP tools and the
// data file writer all take the format from here.
#pragma once

#include <string>
#include <vector>

#include "io/data_file.h"
#include "model/project_kind.h"

namespace pna {

struct ControlData;
struct DemandParameters;

// The sections of the data file, in the order they are read.
enum class DataSection {
    ControlRecord1,
    ControlRecord2,
    WaterSupplyParameters,
    PeakRatios,
    AgriculturalParameters,
    SoilNames,
    PuddlingDepth,
    ManagementDepth,
    OrdinaryDepth,
    SecondarySources,
    Names,
    PipeTypeNames,
    PipeTypeC,
    PipeTypeMinDiameter,
    PipeTypeMaxDiameter,
    UnitPrices,
    BandMinimum,
    BandMaximum,
    ProvisionalDiameter,
    ProvisionalGradient,
    NetworkRecords,
    LoopList,
    NodeData,
    NodeFlows,
    MiscKinds,
    MiscPerNode,
    AdjustNodes,
};

// The places of reading that are not sections of the file, as diagnostics name them.
inline constexpr const char* kDimensioningPlace = "表の割当";
inline constexpr const char* kLoopCompositionPlace = "管網構成";
inline constexpr const char* kAfterLastSection = "最後のセクションの後";

enum class ValueKind { Real, Integer, Text };

// How many times a field stands in its record: once, three times (one per
// downstream pipe), or once per item of a count that an earlier section gives.
enum class Repeat { Once, ThreePipes, PerCase, PerPipeType, PerSoil, PerSize, PerMiscKind };

// How many records a section holds. One record may be a list (its field
// repeated by a count); the loop list is a free run of node names up to "E".
enum class RecordCount {
    One,
    PerPeakRow,
    PerSecondarySource,
    PerSize,
    UpToEndRecord,
    FreeUpToE,
    PerNode,
    PerMiscKind,
    PerAdjustNode,
};

// Which projects a field belongs to.
enum class FieldUse { Always, WaterSupply, Agricultural, WithPipeTypes };

struct FieldSpec {
    const char* name;  // as the checker and the workbook show it
    const char* unit;  // empty when the value has none
    ValueKind kind;
    Repeat repeat = Repeat::Once;
    FieldUse use = FieldUse::Always;
};

// What decides how many values a section reads, as the checker names it.
enum class CountSource {
    None,
    Cases,
    PeakRows,
    Soils,
    SecondarySourcesAndCases,
    PipeTypes,
    Sizes,
    Nodes,
    MiscKinds,
    AdjustNodes,
};

struct SectionLayout {
    DataSection section;
    const char* name;  // the one name diagnostics show
    RecordCount records;
    std::vector<FieldSpec> fields;  // of one record
    CountSource count_source = CountSource::None;
};

// The control values that decide which sections a file holds and how wide
// their records are: the counts as the readers use them.
struct FileShape {
    ProjectKind kind = ProjectKind::WaterSupply;
    int pipe_types = 0;
    int sizes = 0;
    int flow_mode = 0;
    int diameter_mode = 1;
    int cases = 1;  // calculation cases (agricultural: the rotation days and the ordinary period)
    int misc_kinds = 0;
    int adjust_nodes = 0;
    int secondary_sources = 0;
    int soils = 0;
};
FileShape file_shape(const ControlData& c, const DemandParameters& p);

// Every section, in reading order.
const std::vector<SectionLayout>& data_layout();
const SectionLayout& layout_of(DataSection s);
const char* section_name(DataSection s);
// The section of a name as diagnostics show it; false when there is none.
bool section_of_name(const std::string& name, DataSection& s);

// Whether a file of this shape holds the section.
bool is_present(DataSection s, const FileShape& shape);
// The fields of one record of the section in a file of this shape, repeats spelled out.
std::vector<std::string> record_field_names(DataSection s, const FileShape& shape);
// Fields of one record; 0 for a section read as one list of values, -1 for the
// loop list, whose values are not records.
int record_size(DataSection s, const FileShape& shape);
// The header line a made file gives the section.
std::string header_line(DataSection s, const FileShape& shape);

// Whether item `index` (from 0) of a one-record section only says how many
// values another section holds (ケース数, 管種数...), as a workbook, which
// counts those rows, leaves it out.
bool is_count_item(DataSection s, size_t index);

// A field of a one-record section named with its place:
// "ケース数 (制御レコード2 の 4 番目の項目)"; index from 0.
std::string item_reference(DataSection s, size_t index);
// What says how many values the section reads, for a section whose values ran
// on; empty when the section names no count.
std::string count_source_text(DataSection s);

// A field's name with its unit, as a workbook column heads it: "口径(mm)";
// number k (from 1) of a repeated field: "口径1(mm)".
std::string field_heading(const FieldSpec& f);
std::string field_heading(const FieldSpec& f, int k);

// Starts reading a section: names it for diagnostics and reads its header.
void begin_section(DataFile& in, DataSection s);

}  // namespace pna
