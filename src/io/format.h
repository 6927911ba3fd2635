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

// text followed by blanks up to width display columns (a full-width character
// takes two); never cut.
std::string pad_right(int width, std::string_view text);

// The trimmed text right-aligned by blanks in front, in a width counted as two
// columns per character of the trimmed text.
std::string pad_trim(int width, std::string_view text);

// Plain decimal text of a number: at most 7 significant digits, no leading
// blank, no grouping, "-" when negative (3, 12.5, -4.25, 9E-05).
std::string plain_text(double value);

// n blanks.
inline std::string blanks(long long n) {
    return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string();
}

// Half-up rounding to k decimals: floor(x * 10^k + 0.5) / 10^k.
double round_half_up(double x, int k);

}  // namespace pna
