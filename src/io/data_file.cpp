#include "io/data_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <vector>

#include "io/file_checks.h"
#include "io/location.h"
#include "io/text.h"

namespace pna {

namespace {

// Length of the well-formed UTF-8 sequence that starts at b[i], 0 when none does.
size_t utf8_sequence(std::string_view b, size_t i) {
    auto u = [&](size_t k) { return static_cast<unsigned char>(b[k]); };
    const unsigned char c = u(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the first continuation byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > b.size()) return 0;
    if (u(i + 1) < lo || u(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (u(i + k) < 0x80 || u(i + k) > 0xBF) return 0;
    return n;
}

// What the non-ASCII bytes of a file look like as UTF-8.
struct Utf8Shape {
    size_t katakana_pairs = 0;     // two-byte sequences that two half-width katakana also form
    size_t other = 0;              // sequences that CP932 text does not form this way
    size_t long_sequences = 0;     // three- and four-byte sequences
    size_t strays = 0;             // bytes that belong to no sequence
    std::vector<int> stray_lines;  // their lines
};

// CP932 half-width katakana are single bytes A1 to DF. Two of them in a row can
// be a two-byte UTF-8 sequence (lead C2 to DF, continuation 80 to BF) when the
// second is A1 to BF; every other UTF-8 sequence is not katakana.
Utf8Shape utf8_shape(std::string_view b) {
    Utf8Shape s;
    int line = 1;
    for (size_t i = 0; i < b.size();) {
        if (b[i] == '\n') ++line;
        const size_t n = utf8_sequence(b, i);
        if (n == 0) {
            ++s.strays;
            if (s.stray_lines.empty() || s.stray_lines.back() != line)
                s.stray_lines.push_back(line);
            ++i;
            continue;
        }
        if (n == 2 && static_cast<unsigned char>(b[i + 1]) >= 0xA1)
            ++s.katakana_pairs;
        else if (n > 1)
            ++s.other;
        if (n > 2) ++s.long_sequences;
        i += n;
    }
    return s;
}

// UTF-8 text with every stray byte replaced by U+FFFD.
std::string mend_utf8(std::string_view b) {
    std::string out;
    out.reserve(b.size());
    for (size_t i = 0; i < b.size();) {
        const size_t n = utf8_sequence(b, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(b.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool looks_like_utf16(std::string_view b) {
    if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF')))
        return true;
    const size_t n = std::min<size_t>(b.size(), 64);
    return n >= 4 && static_cast<size_t>(std::count(b.begin(), b.begin() + n, '\0')) * 4 >= n;
}

}  // namespace

void DataFile::open(const std::filesystem::path& path) {
    std::string bytes =
        read_regular_file(path, "データファイル " + path.string(), kMaxDataFileBytes);
    path_ = path.string();
    open_text(decode(bytes));
}

std::string DataFile::decode(const std::string& bytes) {
    if (looks_like_utf16(bytes))
        throw DataError("UTF-16 のファイルは読めません。CP932 か UTF-8 で保存してください");
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        const std::string_view rest = std::string_view(bytes).substr(3);
        const Utf8Shape s = utf8_shape(rest);
        for (int line : s.stray_lines)
            warn(line, "UTF-8 として読めないバイトがあります。その文字は \xEF\xBF\xBD になります");
        return warn_unencodable(mend_utf8(rest));
    }
    const Utf8Shape s = utf8_shape(bytes);
    // A UTF-8 file with a few stray bytes (a byte lost in copying, a name pasted
    // from another encoding) is still read as UTF-8, each stray byte named.
    // CP932 kanji text forms two-byte UTF-8 sequences often and longer ones
    // rarely, each among many stray bytes.
    const bool utf8 =
        s.strays == 0 ? s.other > 0 : s.long_sequences > 0 && s.long_sequences >= 4 * s.strays;
    if (!utf8) return cp932_to_utf8(bytes);
    for (int line : s.stray_lines)
        warn(line, "UTF-8 として読めないバイトがあります。その文字は \xEF\xBF\xBD になります");
    return warn_unencodable(mend_utf8(bytes));
}

std::string DataFile::warn_unencodable(std::string utf8) {
    // The report is written in CP932: a character it cannot hold would print as "?".
    std::set<std::string> told;
    int line = 1;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') ++line;
        const size_t n = std::min(utf8_char_length(c), utf8.size() - i);
        if (n > 1) {
            const std::string ch = utf8.substr(i, n);
            if (ch != "\xEF\xBF\xBD" && told.count(ch) == 0 && utf8_to_cp932(ch) == "?") {
                told.insert(ch);
                warn(line,
                     "文字 \"" + ch +
                         "\" は CP932 にないため、報告書では ? になります。別の文字にしてください");
            }
        }
        i += n;
    }
    return utf8;
}

std::string DataFile::place(int line) const {
    return describe(Location::data_line(path_, line, section));
}

void DataFile::open_text(std::string utf8_text) {
    text_ = std::move(utf8_text);
    pos_ = 0;
    line_ = 1;
    field_line_ = 0;
    comma_at_end_ = false;
    open_ = true;
}

void DataFile::close() {
    open_ = false;
    path_.clear();
    text_.clear();
    pos_ = 0;
}

bool DataFile::at_end() const {
    return !open_ || (pos_ >= text_.size() && !comma_at_end_);
}

std::string DataFile::read_text() {
    if (!open_) throw DataError("データファイルが開かれていません");
    if (pos_ >= text_.size()) {
        // A comma at the very end of the file still ends an (empty) field.
        if (comma_at_end_) {
            comma_at_end_ = false;
            field_no_ = field_line_ == line_ ? field_no_ + 1 : 1;
            field_line_ = line_;
            last_text_.clear();
            if (on_field) on_field(field_line_, std::string());
            return std::string();
        }
        throw DataError("データファイルの終わりに達しました (データが足りません)");
    }
    const size_t n = text_.size();
    auto at_eol = [&](size_t p) { return text_[p] == '\n' || text_[p] == '\r'; };
    auto end_line = [&]() {  // consumes one line end (CR LF, LF or CR)
        if (text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < n && text_[pos_] == '\n') ++pos_;
        } else {
            ++pos_;
        }
        ++line_;
    };
    while (pos_ < n && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    field_no_ = field_line_ == line_ ? field_no_ + 1 : 1;
    field_line_ = line_;
    std::string value;
    if (pos_ < n && text_[pos_] == '"') {
        ++pos_;
        while (pos_ < n && text_[pos_] != '"') {
            if (at_eol(pos_)) {
                // A quote left open ends with its line.
                warn(field_line_,
                     "引用符 \" が行の終わりまで閉じられていません。\"" + value + "\" と読みます");
                break;
            }
            value += text_[pos_++];
        }
        if (pos_ < n && text_[pos_] == '"') ++pos_;
        // Anything between the closing quote and the delimiter is dropped.
        while (pos_ < n && text_[pos_] != ',' && !at_eol(pos_)) ++pos_;
    } else {
        while (pos_ < n && text_[pos_] != ',' && !at_eol(pos_)) value += text_[pos_++];
        size_t e = value.find_last_not_of(" \t");
        value.erase(e == std::string::npos ? 0 : e + 1);
    }
    if (pos_ < n) {
        if (text_[pos_] == ',') {
            ++pos_;
            comma_at_end_ = pos_ == n;
        } else {
            end_line();
        }
    }
    if (on_field) on_field(field_line_, value);
    last_text_ = value;
    return value;
}

DataFile::NumberForm DataFile::classify_number(std::string_view t, double& value) {
    value = 0;
    size_t b = t.find_first_not_of(" \t");
    if (b == std::string_view::npos) return NumberForm::Empty;
    t = t.substr(b, t.find_last_not_of(" \t") - b + 1);
    if (t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return NumberForm::NotANumber;
    const char* end = t.data() + t.size();
    double v = 0;
    auto r = std::from_chars(t.data(), end, v);
    if (r.ptr != end) return NumberForm::NotANumber;
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond double either way: too large, or so small that it reads as 0.
        long double wide = 0;
        std::from_chars(t.data(), end, wide);
        if (std::fabs(wide) >= 1) return NumberForm::TooLarge;
        return NumberForm::Number;
    }
    if (r.ec != std::errc()) return NumberForm::NotANumber;
    // "nan" and "inf" read as numbers but are none a design can use: refused,
    // never read as 0.
    if (!std::isfinite(v)) return NumberForm::NotFinite;
    value = v;
    return NumberForm::Number;
}

bool DataFile::parse_number(std::string_view t, double& value) {
    return classify_number(t, value) == NumberForm::Number;
}

std::string DataFile::not_a_number_text(int field_no, const std::string& field) {
    std::string w =
        std::to_string(field_no) + " 番目の項目 \"" + field + "\" は数値ではないため 0 と読みます";
    // Full-width digits U+FF10 to U+FF19 are EF BC 90 to EF BC 99.
    for (size_t i = 0; i + 2 < field.size(); ++i)
        if (field.compare(i, 2, "\xEF\xBC") == 0 &&
            static_cast<unsigned char>(field[i + 2]) >= 0x90 &&
            static_cast<unsigned char>(field[i + 2]) <= 0x99) {
            w += "。全角数字は読めません。半角で書いてください";
            break;
        }
    return w;
}

double DataFile::read_number(const char* range_message, double limit) {
    std::string f = read_text();
    double v = 0;
    switch (classify_number(f, v)) {
        case NumberForm::Empty:
            return 0;
        case NumberForm::NotANumber:
            warn(field_line_, not_a_number_text(field_no_, f));
            return 0;
        case NumberForm::TooLarge:
            throw DataError(range_message + f);
        case NumberForm::NotFinite:
            throw DataError(std::to_string(field_no_) + " 番目の項目 \"" + f +
                            "\" は有限の数値ではありません (NaN や Inf は使えません)");
        case NumberForm::Number:
            break;
    }
    if (std::fabs(v) > limit) throw DataError(range_message + f);
    return v;
}

double DataFile::read_double() {
    return read_number("数値が大きすぎます: ", std::numeric_limits<double>::max());
}

float DataFile::read_real() {
    return static_cast<float>(
        read_number("実数の範囲を超える値です: ", std::numeric_limits<float>::max()));
}

int32_t DataFile::read_int() {
    // Whole numbers round to the nearest; the bound applies to the rounded value.
    const double r = std::nearbyint(read_number("整数の範囲を超える値です: ", 4.0e9));
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
        throw DataError("整数の範囲を超える値です: " + last_text_);
    return static_cast<int32_t>(r);
}

int16_t DataFile::read_int16() {
    const double r = std::nearbyint(read_number("整数の範囲を超える値です: ", 4.0e9));
    if (r > std::numeric_limits<int16_t>::max() || r < std::numeric_limits<int16_t>::min())
        throw DataError("整数の範囲を超える値です: " + last_text_);
    return static_cast<int16_t>(r);
}

void DataFile::skip_header() {
    while (read_text() != "*") {
    }
}

}  // namespace pna
