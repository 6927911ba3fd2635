#include "io/data_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "io/file_checks.h"
#include "io/text.h"

namespace pna {

void DataFile::open(const std::filesystem::path& path) {
    std::string bytes =
        read_regular_file(path, "データファイル " + path.string(), kMaxDataFileBytes);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
        open_text(bytes);
    } else if (is_valid_utf8(bytes)) {
        open_text(bytes);
    } else {
        open_text(cp932_to_utf8(bytes));
    }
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
            field_line_ = line_;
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
    field_line_ = line_;
    std::string value;
    if (pos_ < n && text_[pos_] == '"') {
        ++pos_;
        while (pos_ < n && text_[pos_] != '"') {
            if (at_eol(pos_)) {
                // A quote left open ends with its line.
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
    return value;
}

bool DataFile::parse_number(std::string_view t, double& value) {
    size_t b = t.find_first_not_of(" \t");
    if (b == std::string_view::npos) return false;
    t = t.substr(b, t.find_last_not_of(" \t") - b + 1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

double DataFile::read_double() {
    std::string f = read_text();
    double v = 0;
    if (!parse_number(f, v)) return 0;
    if (!std::isfinite(v)) throw DataError("数値が大きすぎます: " + f);
    return v;
}

float DataFile::read_real() {
    std::string f = read_text();
    double v = 0;
    if (!parse_number(f, v)) return 0;
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        throw DataError("実数の範囲を超える値です: " + f);
    return static_cast<float>(v);
}

int32_t DataFile::read_int() {
    std::string f = read_text();
    double v = 0;
    if (!parse_number(f, v)) return 0;
    double r = std::nearbyint(v);
    if (!std::isfinite(r) || r > std::numeric_limits<int32_t>::max() ||
        r < std::numeric_limits<int32_t>::min())
        throw DataError("整数の範囲を超える値です: " + f);
    return static_cast<int32_t>(r);
}

int16_t DataFile::read_int16() {
    std::string f = read_text();
    double v = 0;
    if (!parse_number(f, v)) return 0;
    double r = std::nearbyint(v);
    if (!std::isfinite(r) || r > std::numeric_limits<int16_t>::max() ||
        r < std::numeric_limits<int16_t>::min())
        throw DataError("整数の範囲を超える値です: " + f);
    return static_cast<int16_t>(r);
}

}  // namespace pna
