/*
 * Builds data file text in memory one line at a time. Calls must come in order: the title, then
 * sections in increasing order, each followed by its records. Each record of a control or
 * parameter section updates shape_, so that later sections know whether they are present and how
 * many fields their records take. The text is read with text or moved out with take.
 */
#include "model/data_file_writer.h"

#include <cmath>
#include <stdexcept>

namespace pna {

namespace {

// An integer item as the reader takes it: rounded to the nearest, 0 for a
// field that is not a number (one beyond the range ends the reading anyway).
int item_value(const std::vector<std::string>& fields, size_t i) {
    double v = 0;
    // The 2e9 bound keeps the cast to int in range; NaN fails the comparison as well. "3.6" gives
    // 4.
    if (i >= fields.size() || !DataFile::parse_number(fields[i], v) || !(std::fabs(v) < 2e9))
        return 0;
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

void DataFileWriter::line(const std::string& s) {
    text_ += s;
    text_ += line_end_;
    // Header lines and "*" lines are counted too, so next_line is the line number within the whole
    // file.
    ++lines_;
}

void DataFileWriter::title(const std::string& text) {
    if (started_) throw std::logic_error("データファイルの見出しは最初のセクションの前に書きます");
    std::string t = text;
    for (char& c : t)
        if (c == ',' || c == '"') c = ' ';
    line(t);
}

void DataFileWriter::section(DataSection s) {
    // Requiring a strictly greater enumerator follows the reading order and forbids writing a
    // section twice.
    if (started_ && s <= section_)
        throw std::logic_error(std::string("セクション ") + section_name(s) +
                               " の順序が読み取りの順序と違います");
    if (!is_present(s, shape_))
        throw std::logic_error(std::string("セクション ") + section_name(s) +
                               " はこの制御レコードのファイルにはありません");
    started_ = true;
    section_ = s;
    line(header_line(s, shape_));
    line("*");
}

void DataFileWriter::learn_shape(const std::vector<std::string>& f) {
    if (section_ == DataSection::ControlRecord1) {
        shape_.kind = project_kind_of(item_value(f, 0));
        shape_.pipe_types = item_value(f, 1);
        shape_.sizes = item_value(f, 2);
        shape_.flow_mode = item_value(f, 3);
        shape_.diameter_mode = item_value(f, 4);
    } else if (section_ == DataSection::ControlRecord2) {
        // An agricultural project has its ordinary period before the rotation days.
        shape_.cases = item_value(f, 3) + (shape_.kind == ProjectKind::Agricultural ? 1 : 0);
        shape_.misc_kinds = item_value(f, 4);
        shape_.adjust_nodes = item_value(f, 5);
    } else if (section_ == DataSection::AgriculturalParameters) {
        shape_.secondary_sources = item_value(f, 2);
        shape_.soils = item_value(f, 3);
    }
}

void DataFileWriter::record(const std::vector<std::string>& fields) {
    if (!started_) throw std::logic_error("データファイルのレコードがセクションの前にあります");
    const int size = record_size(section_, shape_);
    // A size of 0 (a list) or -1 (the loop list) skips the count check.
    if (size > 0 && static_cast<int>(fields.size()) != size)
        throw std::logic_error(std::string(section_name(section_)) + " の 1 件は " +
                               std::to_string(size) + " 項目ですが、" +
                               std::to_string(fields.size()) + " 項目を書こうとしました");
    // The shape is learned before the line is written, so the next section call already sees the
    // new counts.
    learn_shape(fields);
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Fields are joined with commas exactly as given, with no quoting.
        if (i) s += ',';
        s += fields[i];
    }
    line(s);
}

}  // namespace pna
