// Fixed-width fields of progress and report lines: numeric masks (fmt_right),
// padded names (pad_right, pad_trim) and the plain decimal text of a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pna {

// The value formatted with the numeric mask, right-aligned in a field as wide
// as the mask; a longer result is written whole (the field widens by the
// excess, never losing a digit or the sign). The value is
// rounded from its shortest decimal form at its own precision, halves away
// from zero, so a float holding 2.675 shows 2.68 at two decimals.
// A numeric mask read once: the report-line builders keep theirs as constants
// (static constexpr NumberMask kFlow{"####0.##0"}), so a line costs no mask
// scan. Same language as the masks given as text: "0" a digit always shown,
// "#" a digit shown when needed, "," thousands grouping, "." the point; a
// mask without placeholders gives the plain decimal text.
class NumberMask {
  public:
    constexpr explicit NumberMask(std::string_view mask) {
        size_t dot = mask.find('.');
        if (dot == std::string_view::npos) dot = mask.size();
        int placeholders = 0, first_zero = -1;
        for (size_t i = 0; i < dot; ++i) {
            const char c = mask[i];
            if (c == '0' || c == '#') {
                if (c == '0' && first_zero < 0) first_zero = placeholders;
                ++placeholders;
                has_placeholders_ = true;
            } else if (c == ',') {
                group_ = true;
            }
        }
        if (first_zero >= 0) min_int_ = placeholders - first_zero;
        int k = 0;
        for (size_t i = dot + 1; i < mask.size(); ++i) {
            const char c = mask[i];
            if (c == '0' || c == '#') {
                ++k;
                if (c == '0') min_frac_ = k;
                has_placeholders_ = true;
            }
        }
        // Decimals up to the last "0" always show: a mask whose last decimal
        // placeholder is "0" shows every decimal.
        decimals_ = k;
        // The field is as wide as the mask's characters (UTF-8 lead bytes).
        for (char c : mask)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width_;
    }

    bool has_placeholders() const { return has_placeholders_; }
    bool grouped() const { return group_; }
    int min_int() const { return min_int_; }    // integer digits always shown
    int decimals() const { return decimals_; }  // placeholders after the point
    int min_frac() const { return min_frac_; }  // decimals always shown
    size_t width() const { return width_; }     // the field's width in characters

  private:
    bool has_placeholders_ = false;
    bool group_ = false;
    int min_int_ = 0;
    int decimals_ = 0;
    int min_frac_ = 0;
    size_t width_ = 0;
};

// A mask read while compiling: fmt_right("####0.##0"_mask, value).
consteval NumberMask operator""_mask(const char* text, size_t size) {
    return NumberMask(std::string_view(text, size));
}

std::string fmt_right(const NumberMask& mask, float value);
std::string fmt_right(const NumberMask& mask, double value);
std::string fmt_right(const NumberMask& mask, int32_t value);
std::string fmt_right(const NumberMask& mask, int64_t value);

// fmt_right appended to a line being built, with no string of its own.
void append_right(std::string& line, const NumberMask& mask, float value);
void append_right(std::string& line, const NumberMask& mask, double value);

// The same with a mask given as text, read at each call.
std::string fmt_right(std::string_view mask, float value);
std::string fmt_right(std::string_view mask, double value);
std::string fmt_right(std::string_view mask, int32_t value);
std::string fmt_right(std::string_view mask, int64_t value);
// A text value that reads as a number is formatted as that number; any other
// text is right-aligned and, when longer than the mask, keeps its last
// characters.
std::string fmt_right(std::string_view mask, std::string_view text);

// The mask applied without the field width (used by fmt_right).
std::string format_mask(std::string_view mask, double value, bool single_precision);
// The same into out, which holds at least kMaskedNumberRoom bytes; returns the
// length written.
inline constexpr size_t kMaskedNumberRoom = 1024;
size_t format_mask_into(char* out, const NumberMask& mask, double value, bool single_precision);

// An observer of the figures formatted under a mask, for the benchmark that
// replays a report's figures at the writer's floor; a run sets none.
class FigureWatcher {
  public:
    virtual ~FigureWatcher() = default;
    virtual void figure(const NumberMask& mask, double value, bool single_precision) = 0;
};
// Sets the observer of this thread (nullptr: none); returns the one before.
FigureWatcher* watch_figures(FigureWatcher* watcher);

// text followed by blanks up to width display columns (a full-width character
// takes two); never cut.
std::string pad_right(int width, std::string_view text);

// pad_right appended to a line being built, with no string of its own.
void append_padded(std::string& line, int width, std::string_view text);

// A name in a field of the given width followed by another field: padded as
// append_padded, and a name that fills or overflows the field is followed by
// one blank, so that it never runs into the next field.
void append_name(std::string& line, int width, std::string_view text);
std::string name_field(int width, std::string_view text);

// The trimmed text right-aligned by blanks in front, in a width counted as two
// columns per character of the trimmed text.
std::string pad_trim(int width, std::string_view text);

// Plain decimal text of a number: at most 7 significant digits, no leading
// blank, no grouping, "-" when negative (3, 12.5, -4.25, 9E-05).
std::string plain_text(double value);

// n blanks.
// A row of a table echoed across: the heading, then field(i) for i = 1..n.
template <class Field>
std::string row_line(std::string heading, int n, Field field) {
    for (int i = 1; i <= n; ++i) heading += field(i);
    return heading;
}

inline std::string blanks(long long n) {
    return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string();
}

// Half-up rounding to a whole number: floor(x + 0.5), so -1.5 gives -1.
double round_half_up(double x);

// Half-up rounding to k decimals: floor(x * 10^k + 0.5) / 10^k. 10^k is exact
// for the k in use, so this is the same figure as the literal form.
double round_half_up(double x, int k);

}  // namespace pna
