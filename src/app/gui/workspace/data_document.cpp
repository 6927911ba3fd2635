#include "app/gui/workspace/data_document.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "io/text.h"
#include "model/project_file.h"
#include "prep/check/quiet_read.h"

namespace pna::gui {

namespace {

bool is_line_end(char c) {
    return c == '\n' || c == '\r';
}

// The line's bytes without its line end.
size_t content_size(const std::string& line) {
    size_t n = line.size();
    while (n > 0 && is_line_end(line[n - 1])) --n;
    return n;
}

}  // namespace

DataDocument DataDocument::read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("データファイル " + path.string() + " を開けません");
    std::stringstream s;
    s << in.rdbuf();
    return from_bytes(s.str());
}

DataDocument DataDocument::from_bytes(std::string bytes) {
    const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    // A file in UTF-8 stays in UTF-8; any other is CP932, as the data file is.
    const bool utf8 = bom || (!is_ascii(bytes) && is_valid_utf8(bytes));
    return of(std::move(bytes), utf8);
}

DataDocument DataDocument::from_text(std::string utf8_text) {
    return of(std::move(utf8_text), true);
}

DataDocument DataDocument::of(std::string bytes, bool utf8) {
    DataDocument d;
    d.original_ = std::move(bytes);
    const std::string& b = d.original_;
    d.bom_ = b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0;
    d.utf8_ = utf8;
    // Lines as the reader counts them: CR LF, LF or CR ends one.
    for (size_t i = 0; i < b.size();) {
        size_t j = i;
        while (j < b.size() && !is_line_end(b[j])) ++j;
        if (j < b.size()) j += (b[j] == '\r' && j + 1 < b.size() && b[j + 1] == '\n') ? 2 : 1;
        d.lines_.push_back(b.substr(i, j - i));
        i = j;
    }
    d.index();
    return d;
}

std::string DataDocument::bytes() const {
    std::string out;
    out.reserve(original_.size() + 64);
    for (const std::string& l : lines_) out += l;
    return out;
}

std::string DataDocument::text() const {
    const std::string b = bytes();
    if (!utf8_) return cp932_to_utf8(b);
    return bom_ ? b.substr(3) : b;
}

// The fields the readers read, each placed on its line: the reader takes a
// line's fields left to right, so the n-th field read on a line is the n-th
// field of that line. Every field read is kept, in reading order, so that a
// field's number within its section is the reader's; one that its line does
// not split to (which a sound reading never gives) is shown but not edited.
void DataDocument::index() {
    const prep::QuietRead r = prep::read_quietly_text(text());
    read_error_ = r.complete ? std::string() : r.error;
    shape_ = file_shape(r.run->tables.control, r.run->tables.params);
    fields_.clear();
    std::map<int, int> on_line;
    for (const FieldRecord& f : r.fields) {
        int place = on_line[f.line]++;
        if (f.line < 1 || f.line > static_cast<int>(lines_.size()) ||
            place >= static_cast<int>(split(static_cast<size_t>(f.line - 1)).size()))
            place = -1;
        fields_.push_back({f.line, place, f.section, f.text});
    }
    first_texts_.clear();
    for (const DataField& f : fields_) first_texts_.push_back(f.text);
}

std::vector<DataDocument::Span> DataDocument::split(size_t line) const {
    const std::string& l = lines_[line];
    const size_t n = content_size(l);
    size_t pos = (line == 0 && bom_) ? 3 : 0;
    std::vector<Span> out;
    // Comma and double quote never occur inside a CP932 or UTF-8 character,
    // so the bytes can be split as they are.
    while (true) {
        while (pos < n && (l[pos] == ' ' || l[pos] == '\t')) ++pos;
        Span s{pos, pos};
        if (pos < n && l[pos] == '"') {
            ++pos;
            while (pos < n && l[pos] != '"') ++pos;
            if (pos < n) ++pos;
            s.end = pos;
            while (pos < n && l[pos] != ',') ++pos;
        } else {
            while (pos < n && l[pos] != ',') ++pos;
            s.end = pos;
            while (s.end > s.begin && (l[s.end - 1] == ' ' || l[s.end - 1] == '\t')) --s.end;
        }
        out.push_back(s);
        if (pos >= n) break;
        ++pos;  // the comma
    }
    return out;
}

void DataDocument::set_field(size_t i, const std::string& utf8_text) {
    if (i >= fields_.size()) throw std::out_of_range("field");
    if (utf8_text.find_first_of("\"\r\n") != std::string::npos)
        throw std::invalid_argument("項目には \" や改行を書けません");
    DataField& f = fields_[i];
    if (f.text == utf8_text) return;
    if (f.place < 0)
        throw std::invalid_argument("この項目は行の中に見つからないため書き換えられません");
    std::string& line = lines_[static_cast<size_t>(f.line - 1)];
    const Span s = split(static_cast<size_t>(f.line - 1))[static_cast<size_t>(f.place)];
    const std::string field = text_field(utf8_text);
    const std::string encoded = utf8_ ? field : utf8_to_cp932(field);
    // A CP932 file cannot hold every character: one it lacks would be saved as "?".
    if (!utf8_ && cp932_to_utf8(encoded) != field)
        throw std::invalid_argument("CP932 にない文字は書けません: " + utf8_text);
    line.replace(s.begin, s.end - s.begin, encoded);
    f.text = utf8_text;
}

void DataDocument::mark_saved() {
    original_ = bytes();
    first_texts_.clear();
    for (const DataField& f : fields_) first_texts_.push_back(f.text);
}

bool DataDocument::field_edited(size_t i) const {
    return i < fields_.size() && i < first_texts_.size() && fields_[i].text != first_texts_[i];
}

}  // namespace pna::gui
