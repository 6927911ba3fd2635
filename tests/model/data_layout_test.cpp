// The layout of the data file against the readers that read it, and the one
// writer that lays files out by it.
#include "model/data_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "model/data_file_writer.h"
#include "model/project_file.h"
#include "prep/check/quiet_read.h"
#include "support/golden.h"
#include "support/sample_projects.h"
#include "support/shaped_file.h"

namespace pna {
namespace {

FileShape shape_of(const test::FileShape& s) {
    return {.kind = project_kind_of(s.kind),
            .pipe_types = s.types,
            .sizes = 2,
            .flow_mode = s.flow,
            .diameter_mode = s.dmode,
            .cases = s.kind == 2 ? s.cases + 1 : s.cases,
            .misc_kinds = s.misc,
            .adjust_nodes = s.adjust,
            .secondary_sources = s.secondary,
            .soils = s.kind == 2 ? 2 : 0};
}

// Files of every combination of the control items that decide the sections.
std::vector<test::FileShape> shapes() {
    std::vector<test::FileShape> out;
    for (int kind : {1, 2})
        for (int types : {0, 2})
            for (int flow : {0, 1, 2})
                for (int dmode : {0, 1})
                    out.push_back({.kind = kind,
                                   .types = types,
                                   .flow = flow,
                                   .dmode = dmode,
                                   .misc = flow == 1 ? 0 : 2,
                                   .adjust = dmode,
                                   .secondary = kind == 2 ? 1 : 0});
    return out;
}

std::string shape_name(const test::FileShape& s) {
    return "kind " + std::to_string(s.kind) + " types " + std::to_string(s.types) + " flow " +
           std::to_string(s.flow) + " dmode " + std::to_string(s.dmode);
}

// The readers read exactly the sections the layout says a file of that shape
// holds, in the layout's order, and every record line of a section with a
// record shape holds the layout's number of fields.
TEST(DataLayout, SectionsAndRecordSizesAreTheReaders) {
    for (const test::FileShape& s : shapes()) {
        SCOPED_TRACE(shape_name(s));
        const prep::QuietRead r =
            prep::read_quietly_text(test::join_sections(test::shaped_file_sections(s)));
        ASSERT_TRUE(r.complete) << r.error;
        std::vector<std::string> read;
        for (const prep::FieldRec& f : r.fields)
            if (f.section != prep::kTrailingSection && (read.empty() || read.back() != f.section))
                read.push_back(f.section);
        std::vector<std::string> laid_out;
        for (const SectionLayout& l : data_layout())
            if (is_present(l.section, shape_of(s))) laid_out.push_back(l.name);
        EXPECT_EQ(read, laid_out);

        for (const SectionLayout& l : data_layout()) {
            const int size = record_size(l.section, shape_of(s));
            if (size <= 0) continue;
            std::map<int, int> per_line;
            bool values = false;
            for (const prep::FieldRec& f : r.fields) {
                if (f.section != l.name) continue;
                if (values) per_line[f.line] += 1;
                values = values || f.text == "*";
            }
            for (const auto& [line, n] : per_line) EXPECT_EQ(n, size) << l.name << " line " << line;
        }
    }
}

TEST(DataLayout, NamesHeadersAndCountsComeFromTheFields) {
    FileShape water;
    EXPECT_EQ(header_line(DataSection::NetworkRecords, water),
              "管網データ  節点,後続点1-3,口径1-3(mm),距離1-3(m),入,出");
    FileShape agricultural{.kind = ProjectKind::Agricultural, .pipe_types = 2, .cases = 3};
    EXPECT_EQ(header_line(DataSection::NetworkRecords, agricultural),
              "管網データ  節点,後続点1-3,口径1-3(mm),距離1-3(m),管種1-3,入,出");
    EXPECT_EQ(header_line(DataSection::NodeData, agricultural),
              "節点データ  節点,面積(m2),ＧＨ(m),日数,土壌");
    EXPECT_EQ(header_line(DataSection::PuddlingDepth, agricultural),
              "代かき減水深 (mm/日) 土壌ごと");
    // Record sizes: 1 node + 3 successors + 3 diameters + 3 lengths + 3 types
    // + in and out = 15; the unit prices of 2 types: diameter, no type, 2 = 4.
    EXPECT_EQ(record_size(DataSection::NetworkRecords, agricultural), 15);
    EXPECT_EQ(record_size(DataSection::NetworkRecords, water), 12);
    EXPECT_EQ(record_size(DataSection::UnitPrices, agricultural), 4);
    EXPECT_EQ(record_size(DataSection::NodeFlows, agricultural), 5);
    EXPECT_EQ(record_size(DataSection::Names, agricultural), 0);
    EXPECT_EQ(record_size(DataSection::LoopList, agricultural), -1);
    EXPECT_EQ(record_field_names(DataSection::UnitPrices, agricultural),
              (std::vector<std::string>{"口径(mm)", "単価 管種なし(円/m)", "単価 管種1(円/m)",
                                        "単価 管種2(円/m)"}));
    EXPECT_EQ(count_source_text(DataSection::Names), "ケース数 (制御レコード2 の 4 番目の項目)");
    EXPECT_EQ(count_source_text(DataSection::SecondarySources),
              "副水源数 (農水パラメータ の 3 番目の項目) とケース数");
    EXPECT_EQ(count_source_text(DataSection::MiscPerNode), "管網データの節点の数");
    // The counts a workbook takes from its rows: 管種数 and 口径数 of control
    // record 1, not 流量 beside them; the peak rows of 給水量パラメータ.
    EXPECT_TRUE(is_count_item(DataSection::ControlRecord1, 1));
    EXPECT_TRUE(is_count_item(DataSection::ControlRecord1, 2));
    EXPECT_FALSE(is_count_item(DataSection::ControlRecord1, 3));
    EXPECT_TRUE(is_count_item(DataSection::WaterSupplyParameters, 2));
    EXPECT_FALSE(is_count_item(DataSection::WaterSupplyParameters, 1));
    // Every header line is one header field list: no field "*", no quote.
    for (const SectionLayout& l : data_layout()) {
        const std::string h = header_line(l.section, agricultural);
        EXPECT_EQ(h.find('"'), std::string::npos) << h;
        EXPECT_EQ(h.find(",*"), std::string::npos) << h;
    }
}

// The writer lays out only what the layout allows: a fault of the code that
// calls it, never of the user's data.
TEST(DataFileWriter, RefusesRecordsAndSectionsTheLayoutDoesNotHold) {
    auto control = [](DataFileWriter& w) {
        w.section(DataSection::ControlRecord1);
        w.record({"1", "0", "1", "1", "1", "0", "0", "0", "3", "0", "0", "0", "1"});
        w.section(DataSection::ControlRecord2);
        w.record({"0.001", "50", "45", "1", "0", "0"});
    };
    struct Case {
        const char* what;
        std::function<void(DataFileWriter&)> write;
    } cases[] = {
        {"a record before any section", [](DataFileWriter& w) { w.record({"1"}); }},
        {"a control record one field short",
         [](DataFileWriter& w) {
             w.section(DataSection::ControlRecord1);
             w.record({"1", "0", "1", "1", "1", "0", "0", "0", "3", "0", "0", "1"});
         }},
        {"a section out of order",
         [&](DataFileWriter& w) {
             control(w);
             w.section(DataSection::Names);
             w.section(DataSection::ControlRecord2);
         }},
        {"pipe types in a water-supply file without them",
         [&](DataFileWriter& w) {
             control(w);
             w.section(DataSection::PipeTypeNames);
         }},
        {"node data in a file of given flows",
         [&](DataFileWriter& w) {
             control(w);
             w.section(DataSection::NodeData);
         }},
        {"a network record with type columns in a file without types",
         [&](DataFileWriter& w) {
             control(w);
             w.section(DataSection::NetworkRecords);
             w.record(std::vector<std::string>(15, "0"));
         }},
    };
    for (const Case& c : cases) {
        DataFileWriter w;
        EXPECT_THROW(c.write(w), std::logic_error) << c.what;
    }
}

// Every number keeps the text it was written as: a text that is no number
// reaches the reader and its warning unchanged, and one that is a number is
// written byte for byte.
TEST(ProjectFile, WrittenTextsReachTheReaderUnchanged) {
    Project p = test::grid_project(3, 3);
    p.records[1].diam[0] = {0, "15O"};
    p.records[1].length[0] = {120, "120.00"};
    const std::string text = write_project_file(p);
    EXPECT_NE(text.find(",120.00,"), std::string::npos);
    const prep::QuietRead r = prep::read_quietly_text(text);
    ASSERT_TRUE(r.complete) << r.error;
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].text.find("15O"), std::string::npos) << r.warnings[0].text;
    EXPECT_EQ(r.warnings[0].section, "管網データ");
    EXPECT_FLOAT_EQ(r.run->tables.network.link_length(2, 1), 120.0f);
}

// A file the writer wrote, read and written back, keeps its bytes: every
// section, count and text of the project survives the readers.
TEST(ProjectFile, ReadAndWrittenBackKeepsItsBytes) {
    Project agricultural = test::grid_project(3, 3);
    agricultural.project_kind = 2;
    agricultural.case_count = 2;  // rotation days: three cases with the ordinary period
    agricultural.flow_mode = 2;
    agricultural.sprinkling_factor = {0.8f, "0.80"};
    agricultural.soil_names = {"SAND", "\"CLAY, WET\""};
    agricultural.puddling_depth = {150, 120};
    agricultural.management_depth = {20, 15};
    agricultural.ordinary_depth = {10, 8};
    agricultural.secondary = {{"5", {1.5f, 0, 2}}};
    agricultural.type_names = {"DCIP", "PVC"};
    agricultural.type_c = {130, 150};
    agricultural.type_dmin = {0, 0};
    agricultural.type_dmax = {1000, 1000};
    agricultural.prices = {{150, 10000, 9000, 8000}};
    for (NodeData& n : agricultural.nodes) n.case_flow.resize(3, 0.5f);
    Project sized = test::largest_project();
    sized.misc_kinds = {{"SCHOOL", 50}, {"HOSPITAL", {1000, "1000.0"}}};
    sized.nodes[3].misc_qty = {{2, "2"}, 1};
    sized.records[0].length[0] = {100, "100.000"};
    for (const Project& p : {test::grid_project(4, 5), agricultural, sized}) {
        const std::string text = write_project_file(p, "\r\n");
        const prep::QuietRead r = prep::read_quietly_text(text);
        ASSERT_TRUE(r.complete) << r.error;
        EXPECT_EQ(write_project_file(prep::project_of(r), "\r\n"), text);
    }
}

// A hand-written file keeps every value field through the typed project: only
// its header lines become the layout's.
TEST(ProjectFile, AnExampleKeepsEveryValue) {
    auto values = [](const prep::QuietRead& r) {
        std::vector<std::pair<std::string, std::string>> out;
        std::set<std::string> open;
        for (const prep::FieldRec& f : r.fields) {
            if (!open.count(f.section)) {
                if (f.text == "*") open.insert(f.section);
                continue;
            }
            out.emplace_back(f.section, f.text);
        }
        return out;
    };
    for (const char* example : {"minimal", "water-supply", "agricultural", "sizing"}) {
        SCOPED_TRACE(example);
        const prep::QuietRead r = prep::read_quietly_file(test::example_data(example));
        ASSERT_TRUE(r.complete) << r.error;
        const prep::QuietRead back =
            prep::read_quietly_text(write_project_file(prep::project_of(r)));
        ASSERT_TRUE(back.complete) << back.error;
        EXPECT_EQ(values(back), values(r));
    }
}

}  // namespace
}  // namespace pna
