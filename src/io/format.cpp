/*
 * Formats numbers for fixed-width report fields and pads names to display columns. A number under
 * a mask goes from shortest(), which turns a float or double into its shortest round-trip decimal
 * digits, through round_to() and apply(), which place padding zeros, grouping commas and decimals,
 * to a field that right-aligns it without cutting. Every masked figure passes check_finite() and
 * is shown to this thread's FigureWatcher, if one is set, before it is written. A mask without
 * placeholders falls back to plain_text(), and a text value is parsed first and written as a
 * number when it reads as one.
 */
#include "io/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "io/text.h"

namespace pna {

namespace {

// One observer per thread, set by watch_figures(); null means figures are formatted without being
// reported.
thread_local FigureWatcher* figure_watcher = nullptr;

// A decimal number as digits with the position of its decimal point: the value
// is 0.d1d2d3... x 10^point (point digits stand before the decimal point).
struct Decimal {
    bool negative = false;
    char digits[40];  // no leading zeros; none for zero
    int count = 0;
    // For 12.5 the digits are 125 and point is 2; for 0.004 the single digit is 4 and point is -2.
    int point = 0;
};

// The value's shortest digits that read back as the same float or double, taken from std::to_chars
// scientific output: for 2.675f the text "2.675e+00" gives digits 2675 and point 1. Zero comes
// back with no digits and point 0.
Decimal shortest(double value, bool single_precision) {
    char buf[64];
    std::to_chars_result r =
        single_precision
            ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value),
                            std::chars_format::scientific)
            : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    Decimal d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    // Copies the mantissa's digits, skipping the point, up to the exponent marker.
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') d.digits[d.count++] = *p;
    ++p;  // past 'e'
    // std::from_chars takes no leading '+', so the exponent's plus sign is skipped here.
    if (p < r.ptr && *p == '+') ++p;
    int exp10 = 0;
    std::from_chars(p, r.ptr, exp10);
    // Scientific form has one digit before the point, so the point sits exp10 + 1 digits in:
    // "1e+02" gives point 3.
    d.point = exp10 + 1;
    int nz = 0;
    while (nz < d.count && d.digits[nz] == '0') ++nz;
    // All digits zero happens only for zero itself ("0e+00"), which becomes the empty decimal.
    if (nz == d.count) {
        d.count = 0;
        d.point = 0;
    } else {
        // Each leading zero removed moves the point one place left; trailing zeros are then
        // dropped, which leaves the value unchanged.
        if (nz > 0) {
            std::memmove(d.digits, d.digits + nz, static_cast<size_t>(d.count - nz));
            d.count -= nz;
            d.point -= nz;
        }
        while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    }
    return d;
}

// Rounds to k decimals, halves away from zero.
void round_to(Decimal& d, int k) {
    // keep counts the digits that stay: those before the point plus k decimals.
    int keep = d.point + k;
    // The value already has no more than k decimals, so nothing is cut.
    if (keep >= d.count) return;
    // Every digit lies more than k places after the point, so the value is below half a unit of
    // the last kept place and rounds to zero: 0.0004 at two decimals has digit 4, point -3, keep
    // -1.
    if (keep < 0) {
        d.count = 0;
        d.point = 0;
        return;
    }
    // Only the first dropped digit decides; since the digits hold the magnitude, rounding it up
    // rounds a negative half away from zero as well.
    bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        // The carry turns trailing 9s into 0s: 9.995 at two decimals (digits 9995, point 1, keep
        // 3) keeps 999 and carries through all three.
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        // A carry past the first digit, or keep 0 as for 0.006 at two decimals (digit 6, point
        // -2), puts a new leading 1 and moves the point right: 9.995 ends as digit 1 with point 2,
        // that is 10, and 0.006 as digit 1 with point -1, that is 0.01.
        if (i < 0) {
            std::memmove(d.digits + 1, d.digits, static_cast<size_t>(d.count));
            d.digits[0] = '1';
            ++d.count;
            ++d.point;
        } else {
            ++d.digits[i];
        }
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    // Rounding down to no digits leaves zero in its one form, count 0 and point 0.
    if (d.count == 0) d.point = 0;
}

// Room for the widest number a mask can show: a double has at most 309
// integer digits, a comma for every three of them, and the decimals.
constexpr size_t kNumberRoom = kMaskedNumberRoom;

// Writes the number under the mask into out (at least kNumberRoom bytes);
// returns its length.
size_t apply(const NumberMask& m, Decimal d, char* out) {
    // Rounding first means the digit loops below read only kept digits.
    round_to(d, m.decimals());
    char int_digits[400];
    int ni = 0;
    // Leading zeros needed to show min_int integer digits; a value below 1 (point 0 or less) has
    // no integer digits of its own, so "####0.##0" with 0.5 gets one zero.
    const int pad = m.min_int() > d.point ? m.min_int() - std::max(d.point, 0) : 0;
    // Both loops stop at 390 digits, inside int_digits; positions past the last digit but before
    // the point are zeros, as 100 is digit 1 with point 3.
    for (int p = 0; p < pad && ni < 390; ++p) int_digits[ni++] = '0';
    for (int p = 0; p < d.point && ni < 390; ++p)
        int_digits[ni++] = p < d.count ? d.digits[p] : '0';
    // frac_digits holds at most 300 decimals.
    const int decimals = std::min(m.decimals(), 300);
    char frac_digits[304];
    int nf = 0;
    for (int p = 0; p < decimals; ++p) {
        int idx = d.point + p;
        // Positions before the first digit (idx below 0) and after the last are zeros: 0.04 (digit
        // 4, point -1) at three decimals gives 040.
        frac_digits[nf++] = (idx >= 0 && idx < d.count) ? d.digits[idx] : '0';
    }
    while (nf > m.min_frac() && frac_digits[nf - 1] == '0') --nf;
    size_t n = 0;
    // A value rounded to zero has no digits and so no minus sign: -0.001 at two decimals reads 0.
    if (d.negative && d.count > 0) out[n++] = '-';
    for (int i = 0; i < ni; ++i) {
        // A comma goes before each digit that starts a group of three counted from the right:
        // 1234567 takes commas before its second and fifth digits, 1,234,567.
        if (m.grouped() && ni > 3 && i != 0 && (ni - i) % 3 == 0) out[n++] = ',';
        out[n++] = int_digits[i];
    }
    // With no decimals left the point is left out too.
    if (nf > 0) {
        out[n++] = '.';
        std::memcpy(out + n, frac_digits, static_cast<size_t>(nf));
        n += static_cast<size_t>(nf);
    }
    return n;
}

// The formatted number right-aligned in a field of the given width; a longer
// number is kept whole and widens its field, so no digit or sign is lost.
void append_fitted(std::string& line, size_t width, std::string_view formatted) {
    // Blanks go only in front; a longer number is appended whole.
    if (formatted.size() < width) line.append(width - formatted.size(), ' ');
    line.append(formatted);
}

// A text that is not a number, right-aligned in a field as wide as the mask; a
// longer text keeps its last characters.
std::string fit(std::string_view mask, const std::string& formatted) {
    // Puts n blanks in front, then keeps the last n characters, so a short text ends right-aligned
    // and a long one loses its head.
    size_t n = char_count(mask);
    return last_chars(std::string(n, ' ') + formatted, n);
}

// Infinity or NaN is refused before any watcher or formatter sees the value.
void check_finite(double value) {
    if (!std::isfinite(value))
        throw std::runtime_error("計算できない数値 (無限大または非数) を書こうとしました");
}

// The number under the mask, right-aligned in its field, appended to line.
void append_number(std::string& line, const NumberMask& m, double value, bool single_precision) {
    check_finite(value);
    // The watcher sees each figure, those under masks without placeholders too, before it is
    // written.
    if (figure_watcher) figure_watcher->figure(m, value, single_precision);
    if (!m.has_placeholders()) {
        // A mask with no placeholders shows the plain decimal text in the mask's width.
        append_fitted(line, m.width(), plain_text(value));
        return;
    }
    char buf[kNumberRoom];
    const size_t n = apply(m, shortest(value, single_precision), buf);
    append_fitted(line, m.width(), std::string_view(buf, n));
}

std::string fmt_number(const NumberMask& m, double value, bool single_precision) {
    std::string out;
    append_number(out, m, value, single_precision);
    return out;
}

// Blanks around the text are dropped and one leading '+' accepted, and the whole rest must parse
// as a finite number: "12.5 " reads, while "12.5x", "inf" and out-of-range text such as "1e400" do
// not.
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

// A caller restores the previous observer by passing back the returned pointer.
FigureWatcher* watch_figures(FigureWatcher* watcher) {
    FigureWatcher* before = figure_watcher;
    figure_watcher = watcher;
    return before;
}

size_t format_mask_into(char* out, const NumberMask& m, double value, bool single_precision) {
    check_finite(value);
    if (figure_watcher) figure_watcher->figure(m, value, single_precision);
    if (!m.has_placeholders()) {
        const std::string plain = plain_text(value);
        // plain_text is a sign, at most seven digits, a point and a short exponent or a few zeros,
        // far inside out's kMaskedNumberRoom bytes.
        std::memcpy(out, plain.data(), plain.size());
        return plain.size();
    }
    return apply(m, shortest(value, single_precision), out);
}

std::string format_mask(std::string_view mask, double value, bool single_precision) {
    char buf[kNumberRoom];
    return std::string(buf, format_mask_into(buf, NumberMask(mask), value, single_precision));
}

// A float is rounded from its own shortest digits, so 2.675f shows 2.68 at two decimals; widened
// to a double, its digits are 2.67499995... and would give 2.67.
std::string fmt_right(const NumberMask& mask, float value) {
    return fmt_number(mask, value, true);
}
std::string fmt_right(const NumberMask& mask, double value) {
    return fmt_number(mask, value, false);
}
// Every int32_t value is exact in a double.
std::string fmt_right(const NumberMask& mask, int32_t value) {
    return fmt_number(mask, static_cast<double>(value), false);
}
std::string fmt_right(const NumberMask& mask, int64_t value) {
    return fmt_number(mask, static_cast<double>(value), false);
}
void append_right(std::string& line, const NumberMask& mask, float value) {
    append_number(line, mask, value, true);
}
void append_right(std::string& line, const NumberMask& mask, double value) {
    append_number(line, mask, value, false);
}

std::string fmt_right(std::string_view mask, float value) {
    return fmt_number(NumberMask(mask), value, true);
}
std::string fmt_right(std::string_view mask, double value) {
    return fmt_number(NumberMask(mask), value, false);
}
std::string fmt_right(std::string_view mask, int32_t value) {
    return fmt_number(NumberMask(mask), static_cast<double>(value), false);
}
std::string fmt_right(std::string_view mask, int64_t value) {
    return fmt_number(NumberMask(mask), static_cast<double>(value), false);
}
// A text that reads as a number is formatted as a double; anything else, blank text included, is
// fitted to the mask's width.
std::string fmt_right(std::string_view mask, std::string_view text) {
    double v;
    if (parse_number(text, v)) return fmt_number(NumberMask(mask), v, false);
    return fit(mask, std::string(text));
}

// Signed widths let a text wider than the field give a negative count, which blanks() turns into
// no blanks.
std::string pad_right(int width, std::string_view text) {
    long long n = static_cast<long long>(width) - static_cast<long long>(display_width(text));
    return std::string(text) + blanks(n);
}

void append_padded(std::string& line, int width, std::string_view text) {
    line.append(text);
    const long long n = static_cast<long long>(width) - static_cast<long long>(display_width(text));
    if (n > 0) line.append(static_cast<size_t>(n), ' ');
}

// Unlike append_padded, a name that fills or overflows its field still gets one blank.
void append_name(std::string& line, int width, std::string_view text) {
    line.append(text);
    const long long n = static_cast<long long>(width) - static_cast<long long>(display_width(text));
    line.append(n > 0 ? static_cast<size_t>(n) : 1, ' ');
}

std::string name_field(int width, std::string_view text) {
    std::string field;
    append_name(field, width, text);
    return field;
}

// Empty or blank text trims to nothing and yields width blanks; each character counts as two
// columns, so width 10 with "AB" gives six blanks before AB.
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
    // Zero, negative zero included, reads "0" with no sign.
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
    // Exponent form outside 1E-4 to below 1E7: 0.00009 gives 9E-05, 12345678 gives 1.234568E+07.
    if (exp10 < -4 || exp10 >= 7) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += eb;
    } else if (exp10 < 0) {
        // A value below 1 gets -exp10 - 1 zeros after "0.": 0.001234 (exp10 -3) gets two.
        out = "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
    } else {
        // The integer part has exp10 + 1 digits; shorter significant digits are padded with zeros
        // (1200 from 12), longer ones get the point inserted (12.5 from 125).
        size_t ip = static_cast<size_t>(exp10) + 1;
        if (digits.size() <= ip) {
            out = digits + std::string(ip - digits.size(), '0');
        } else {
            out = digits.substr(0, ip) + "." + digits.substr(ip);
        }
    }
    return neg ? "-" + out : out;
}

double round_half_up(double x) {
    // Halves go up toward positive infinity: 2.5 gives 3, -2.5 gives -2.
    return std::floor(x + 0.5);
}

double round_half_up(double x, int k) {
    // Scales by 10^k, rounds, and scales back: 1.25 at one decimal is 12.5, then 13, then 1.3.
    double p = std::pow(10.0, k);
    return round_half_up(x * p) / p;
}

}  // namespace pna
