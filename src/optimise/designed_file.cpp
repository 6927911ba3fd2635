#include "optimise/designed_file.h"

#include <stdexcept>
#include <vector>

#include "io/file_checks.h"
#include "model/data_layout.h"
#include "model/project_file.h"
#include "prep/check/quiet_read.h"

namespace pna::optimise {

namespace {

// Where a field stands in its file: its line (from 1) and its place among the
// fields of that line (from 0).
struct FieldPlace {
    int line = 0;
    size_t index = 0;
};

// The places of the diameter fields of the network records, keyed like the
// diameters.
std::map<std::pair<int, int>, FieldPlace> diameter_places(const prep::QuietRead& r) {
    const std::string section = section_name(DataSection::NetworkRecords);
    const bool types = prep::project_of(r).records_have_types();
    const size_t width = types ? 15 : 12;
    std::map<std::pair<int, int>, FieldPlace> out;
    std::map<int, size_t> on_line;  // fields met so far on each line
    bool open = false;
    size_t at = 0;  // field of the section's values
    for (const FieldRecord& f : r.fields) {
        const size_t index = on_line[f.line]++;
        if (f.section != section) continue;
        if (!open) {
            open = f.text == "*";
            continue;
        }
        const size_t record = at / width, field = at % width;
        ++at;
        if (field == 0 && f.text == "E") break;
        if (field >= 4 && field <= 6)
            out[{static_cast<int>(record) + 1, static_cast<int>(field) - 3}] = {f.line, index};
    }
    return out;
}

// The byte range [begin, end) of field `index` of the line [from, to), commas
// inside double quotes not ending a field.
std::pair<size_t, size_t> field_range(const std::string& bytes, size_t from, size_t to,
                                      size_t index) {
    size_t begin = from;
    bool quoted = false;
    for (size_t i = from; i < to; ++i) {
        if (bytes[i] == '"') quoted = !quoted;
        if (bytes[i] == ',' && !quoted) {
            if (index == 0) return {begin, i};
            --index;
            begin = i + 1;
        }
    }
    if (index != 0) throw std::runtime_error("口径の欄が行の中に見つかりません");
    return {begin, to};
}

// The new text in the place of the old, keeping its leading blanks as far as
// the width allows and its trailing blanks.
std::string in_place_of(const std::string& old, const std::string& text) {
    const size_t first = old.find_first_not_of(" \t");
    const size_t last = old.find_last_not_of(" \t");
    if (first == std::string::npos) return text;
    const size_t width = last + 1;
    const std::string tail = old.substr(last + 1);
    if (text.size() >= width) return text + tail;
    return std::string(width - text.size(), ' ') + text + tail;
}

prep::QuietRead read_whole(const std::string& bytes_or_path, bool is_path) {
    prep::QuietRead r =
        is_path ? prep::read_quietly_file(bytes_or_path) : prep::read_quietly_text(bytes_or_path);
    if (!r.complete) throw std::runtime_error("データファイルを終わりまで読めません: " + r.error);
    return r;
}

}  // namespace

std::string designed_bytes(const std::filesystem::path& input, const RecordDiameters& diameters) {
    const prep::QuietRead read = read_whole(input.string(), true);
    const auto places = diameter_places(read);
    std::string bytes =
        read_regular_file(input, "データファイル " + input.string(), kMaxDataFileBytes);
    // The line starts of the file.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') starts.push_back(i + 1);
    // Replaced from the end of the file backwards, so that earlier offsets hold.
    std::map<std::pair<int, size_t>, std::string> edits;  // (line, field) -> text
    for (const auto& [key, mm] : diameters) {
        const auto place = places.find(key);
        if (place == places.end())
            throw std::runtime_error("ネットワークレコード " + std::to_string(key.first) +
                                     " の口径 " + std::to_string(key.second) +
                                     " の欄がデータファイルにありません");
        edits[{place->second.line, place->second.index}] = WrittenReal(mm).field();
    }
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        const int line = it->first.first;
        if (line < 1 || static_cast<size_t>(line) > starts.size())
            throw std::runtime_error("口径の欄の行がデータファイルにありません");
        const size_t from = starts[line - 1];
        size_t to = line < static_cast<int>(starts.size()) ? starts[line] - 1 : bytes.size();
        if (to > from && bytes[to - 1] == '\r') --to;
        const auto [b, e] = field_range(bytes, from, to, it->first.second);
        bytes.replace(b, e - b, in_place_of(bytes.substr(b, e - b), it->second));
    }
    return bytes;
}

void write_designed_file(const std::filesystem::path& input, const std::filesystem::path& output,
                         const RecordDiameters& diameters, bool replace) {
    const std::string bytes = designed_bytes(input, diameters);
    AtomicFile file(output, replace);
    file.write(bytes);
    // The file written must read as the input with the design's diameters and
    // nothing else changed, before it takes the output's name.
    const prep::QuietRead before = read_whole(input.string(), true);
    const prep::QuietRead after = read_whole(file.hand_over().string(), true);
    const auto places = diameter_places(before);
    std::map<std::pair<int, size_t>, float> wanted;
    for (const auto& [key, mm] : diameters) {
        const FieldPlace& p = places.at(key);
        wanted[{p.line, p.index}] = mm;
    }
    bool same = before.fields.size() == after.fields.size();
    std::map<int, size_t> on_line;
    for (size_t i = 0; same && i < before.fields.size(); ++i) {
        const FieldRecord &a = before.fields[i], &b = after.fields[i];
        const size_t index = on_line[a.line]++;
        same = a.line == b.line && a.section == b.section;
        const auto w = wanted.find({a.line, index});
        if (w == wanted.end()) {
            same = same && a.text == b.text;
        } else {
            double v = 0;
            same = same && DataFile::parse_number(b.text, v) && static_cast<float>(v) == w->second;
        }
    }
    if (!same)
        throw std::runtime_error("設計したデータファイル " + output.string() +
                                 " が入力と口径のほかでも違ってしまうため、書きません");
    file.commit();
}

}  // namespace pna::optimise
