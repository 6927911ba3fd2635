#include "io/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "io/text.h"

namespace pna {

namespace {

// A decimal number as digits with the position of its decimal point: the value
// is 0.d1d2d3... x 10^point (point digits stand before the decimal point).
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros; empty for zero
    int point = 0;
};

Decimal shortest(double value, bool single_precision) {
    char buf[64];
    std::to_chars_result r =
        single_precision
            ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value),
                            std::chars_format::scientific)
            : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    Decimal d;
    size_t i = 0;
    if (s[i] == '-') {
        d.negative = true;
        ++i;
    }
    size_t e = s.find('e');
    for (size_t k = i; k < e; ++k)
        if (s[k] != '.') d.digits += s[k];
    int exp10 = std::stoi(s.substr(e + 1));
    d.point = exp10 + 1;
    size_t nz = d.digits.find_first_not_of('0');
    if (nz == std::string::npos) {
        d.digits.clear();
        d.point = 0;
    } else {
        d.digits.erase(0, nz);
        d.point -= static_cast<int>(nz);
        while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    }
    return d;
}

// Rounds to k decimals, halves away from zero.
void round_to(Decimal& d, int k) {
    int keep = d.point + k;
    if (keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.point = 0;
}

struct Mask {
    bool has_placeholders = false;
    bool group = false;
    int min_int = 0;   // integer digits always shown
    int decimals = 0;  // placeholders after the point
    int min_frac = 0;  // decimals always shown
};

Mask parse_mask(std::string_view mask) {
    Mask m;
    size_t dot = mask.find('.');
    std::string_view ip = mask.substr(0, dot);
    int placeholders = 0, first_zero = -1;
    for (char c : ip) {
        if (c == '0' || c == '#') {
            if (c == '0' && first_zero < 0) first_zero = placeholders;
            ++placeholders;
            m.has_placeholders = true;
        } else if (c == ',') {
            m.group = true;
        }
    }
    if (first_zero >= 0) m.min_int = placeholders - first_zero;
    if (dot != std::string_view::npos) {
        int k = 0;
        for (char c : mask.substr(dot + 1)) {
            if (c == '0' || c == '#') {
                ++k;
                if (c == '0') m.min_frac = k;
                m.has_placeholders = true;
            }
        }
        // Decimals up to the last "0" always show: a mask whose last decimal
        // placeholder is "0" shows every decimal.
        m.decimals = k;
    }
    return m;
}

std::string apply(const Mask& m, Decimal d) {
    round_to(d, m.decimals);
    std::string int_digits, frac_digits;
    for (int p = 0; p < d.point; ++p)
        int_digits +=
            p < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(p)] : '0';
    for (int p = 0; p < m.decimals; ++p) {
        int idx = d.point + p;
        frac_digits += (idx >= 0 && idx < static_cast<int>(d.digits.size()))
                           ? d.digits[static_cast<size_t>(idx)]
                           : '0';
    }
    while (static_cast<int>(int_digits.size()) < m.min_int)
        int_digits.insert(int_digits.begin(), '0');
    while (static_cast<int>(frac_digits.size()) > m.min_frac && frac_digits.back() == '0')
        frac_digits.pop_back();
    if (m.group && int_digits.size() > 3) {
        std::string g;
        for (size_t i = 0; i < int_digits.size(); ++i) {
            if (i != 0 && (int_digits.size() - i) % 3 == 0) g += ',';
            g += int_digits[i];
        }
        int_digits = g;
    }
    std::string out;
    if (d.negative && !d.digits.empty()) out += '-';
    out += int_digits;
    if (!frac_digits.empty()) out += '.' + frac_digits;
    return out;
}

std::string fit(std::string_view mask, const std::string& formatted) {
    size_t n = char_count(mask);
    return last_chars(std::string(n, ' ') + formatted, n);
}

bool parse_number(std::string_view text, double& value) {
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    if (b == std::string_view::npos) return false;
    std::string_view t = text.substr(b, e - b + 1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(value);
}

}  // namespace

std::string format_mask(std::string_view mask, double value, bool single_precision) {
    if (!std::isfinite(value))
        throw std::runtime_error("計算できない数値 (無限大または非数) を書こうとしました");
    Mask m = parse_mask(mask);
    if (!m.has_placeholders) return plain_text(value);
    return apply(m, shortest(value, single_precision));
}

std::string fmt_right(std::string_view mask, float value) {
    return fit(mask, format_mask(mask, value, true));
}
std::string fmt_right(std::string_view mask, double value) {
    return fit(mask, format_mask(mask, value, false));
}
std::string fmt_right(std::string_view mask, int32_t value) {
    return fit(mask, format_mask(mask, static_cast<double>(value), false));
}
std::string fmt_right(std::string_view mask, int64_t value) {
    return fit(mask, format_mask(mask, static_cast<double>(value), false));
}
std::string fmt_right(std::string_view mask, std::string_view text) {
    double v;
    if (parse_number(text, v)) return fit(mask, format_mask(mask, v, false));
    return fit(mask, std::string(text));
}

std::string pad_right(int width, std::string_view text) {
    long long n = static_cast<long long>(width) - static_cast<long long>(char_count(text));
    return std::string(text) + blanks(n);
}

std::string pad_trim(int width, std::string_view text) {
    size_t b = text.find_first_not_of(' ');
    std::string_view t;
    if (b != std::string_view::npos) t = text.substr(b, text.find_last_not_of(' ') - b + 1);
    long long n = static_cast<long long>(width) - 2 * static_cast<long long>(char_count(t));
    return blanks(n) + std::string(t);
}

std::string plain_text(double value) {
    if (!std::isfinite(value))
        throw std::runtime_error("計算できない数値 (無限大または非数) を書こうとしました");
    if (value == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6E", value);  // 7 significant digits
    // Split mantissa and exponent, then choose fixed or exponent form.
    std::string s(buf);
    size_t e = s.find('E');
    int exp10 = std::stoi(s.substr(e + 1));
    std::string mant = s.substr(0, e);
    bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exp10 < -4 || exp10 >= 7) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += eb;
    } else if (exp10 < 0) {
        out = "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
    } else {
        size_t ip = static_cast<size_t>(exp10) + 1;
        if (digits.size() <= ip) {
            out = digits + std::string(ip - digits.size(), '0');
        } else {
            out = digits.substr(0, ip) + "." + digits.substr(ip);
        }
    }
    return neg ? "-" + out : out;
}

double round_half_up(double x, int k) {
    double p = std::pow(10.0, k);
    return std::floor(x * p + 0.5) / p;
}

}  // namespace pna
