#include "app/gui/workspace/data_tables.h"

#include <algorithm>
#include <map>
#include <set>

#include "prep/workbook/workbook.h"

namespace pna::gui {

namespace {

constexpr const char* kEndMark = "E";

// The values of each section: the numbers of the fields after the "*" that
// ends its header, in reading order.
std::map<DataSection, std::vector<int>> section_values(const DataDocument& doc) {
    std::map<DataSection, std::vector<int>> out;
    std::set<DataSection> open;
    const std::vector<DataField>& fields = doc.fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        DataSection s{};
        if (!section_of_name(fields[i].section, s)) continue;
        if (!open.count(s)) {
            if (fields[i].text == "*") open.insert(s);
            continue;
        }
        out[s].push_back(static_cast<int>(i));
    }
    return out;
}

// Records of `width` fields, one per row; the network's records end at the
// end record.
void lay_out_records(SectionTable& t, const std::vector<int>& values, size_t width,
                     const DataDocument& doc) {
    for (size_t k = 0; k < values.size(); k += width) {
        const int first = values[k];
        if (layout_of(t.section).records == RecordCount::UpToEndRecord &&
            doc.fields()[static_cast<size_t>(first)].text == kEndMark)
            break;
        std::vector<int> row(width, -1);
        for (size_t c = 0; c < width && k + c < values.size(); ++c) row[c] = values[k + c];
        t.cells.push_back(std::move(row));
    }
}

// The loop list: one row per loop, its nodes in order; an empty field parts
// two loops and the end mark ends the list.
void lay_out_loops(SectionTable& t, const std::vector<int>& values, const DataDocument& doc) {
    std::vector<int> loop;
    auto close = [&] {
        if (!loop.empty()) t.cells.push_back(std::move(loop));
        loop.clear();
    };
    for (int i : values) {
        const std::string& text = doc.fields()[static_cast<size_t>(i)].text;
        if (text == kEndMark) break;
        if (text.empty())
            close();
        else
            loop.push_back(i);
    }
    close();
    size_t widest = 1;
    for (const auto& row : t.cells) widest = std::max(widest, row.size());
    for (auto& row : t.cells) row.resize(widest, -1);
    const FieldSpec& node = layout_of(DataSection::LoopList).fields[0];
    for (size_t k = 1; k <= widest; ++k)
        t.headings.push_back(field_heading(node, static_cast<int>(k)));
}

SectionTable table_of(DataSection s, const std::vector<int>& values, const DataDocument& doc) {
    SectionTable t;
    t.section = s;
    t.title = section_name(s);
    const int size = record_size(s, doc.shape());
    if (size < 0) {
        lay_out_loops(t, values, doc);
        return t;
    }
    t.headings = record_field_names(s, doc.shape());
    if (size > 0) {
        lay_out_records(t, values, static_cast<size_t>(size), doc);
        return t;
    }
    // A list read as one run of values, whatever its lines: one row. The
    // readers take as many values as its count says; should the count have
    // changed, the values past the headings are numbered on.
    for (size_t k = t.headings.size(); k < values.size(); ++k)
        t.headings.push_back(std::to_string(k + 1));
    std::vector<int> row(t.headings.size(), -1);
    std::copy(values.begin(), values.end(), row.begin());
    t.cells.push_back(std::move(row));
    return t;
}

}  // namespace

std::vector<SheetTables> data_sheets(const DataDocument& doc) {
    const auto values = section_values(doc);
    std::vector<SheetTables> out;
    for (const std::string& sheet : prep::sheet_names()) {
        SheetTables st{sheet, {}};
        for (const SectionLayout& l : data_layout()) {
            const auto it = values.find(l.section);
            if (it == values.end() || it->second.empty() ||
                sheet != prep::sheet_of_section(l.section))
                continue;
            st.tables.push_back(table_of(l.section, it->second, doc));
        }
        if (!st.tables.empty()) out.push_back(std::move(st));
    }
    return out;
}

}  // namespace pna::gui
