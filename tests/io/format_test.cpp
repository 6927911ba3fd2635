#include "io/format.h"

#include <gtest/gtest.h>

#include "io/text.h"

namespace pna {
namespace {

struct MaskCase {
    const char* mask;
    double value;
    bool single;
    const char* expected;
};

// The field of a case, from the mask given as text, from the mask read once,
// and appended to a line being built: the three agree.
void expect_field(const MaskCase& c) {
    const NumberMask parsed(c.mask);
    const float f = static_cast<float>(c.value);
    EXPECT_EQ(c.single ? fmt_right(c.mask, f) : fmt_right(c.mask, c.value), c.expected)
        << "mask " << c.mask << " value " << c.value;
    EXPECT_EQ(c.single ? fmt_right(parsed, f) : fmt_right(parsed, c.value), c.expected)
        << "parsed mask " << c.mask << " value " << c.value;
    std::string line = "|";
    if (c.single)
        append_right(line, parsed, f);
    else
        append_right(line, parsed, c.value);
    EXPECT_EQ(line, std::string("|") + c.expected) << "appended, mask " << c.mask;
}

TEST(FmtRight, MaskLanguage) {
    const MaskCase cases[] = {
        {"###0", 5, false, "   5"},
        {"#0.##0", 1.5, false, " 1.500"},  // last decimal placeholder 0: all shown
        {"####,##0", 123456, false, " 123,456"},
        {"####,##0", 1234, false, "   1,234"},
        {"##,###,###,##0", 1234567890, false, " 1,234,567,890"},
        {"##0,##0", 250, false, "  0,250"},  // the "0" before the comma always shows
        {"##0.#0", 1.5, false, "  1.50"},
        {"###0", 0, false, "   0"},
        {"#0.##0", 0, false, " 0.000"},
        {"###0", -42, false, " -42"},
        {"####0.##0", -1.2345, false, "   -1.235"},  // half away from zero
        {"##0.##0", 2.675, true, "  2.675"},
        {"#0.#0", 2.675f, true, " 2.68"},  // float 2.675 shows 2.68, not 2.67
        {"#0.#0", 2.665, false, " 2.67"},
        {"###0", 2.5, false, "   3"},
        {"###0", -2.5, false, "  -3"},
        {"####0.0", 0.05, false, "    0.1"},
        {"###0.##0", -0.0004, false, "   0.000"},  // a value that rounds to 0 has no sign
        {"####0.#0", 99.995, false, "  100.00"},   // carry into a new digit
        {"0", 7, false, "7"},
        {"######0", 1e6, true, "1000000"},
    };
    for (const auto& c : cases) expect_field(c);
}

// Numbers wider than their masks, as real projects produce them: the number is
// written whole and the field widens by the excess.
TEST(FmtRight, WiderNumbersAreNeverCut) {
    const MaskCase cases[] = {
        {"#,##0", 25000, false, "25,000"},                // population of a zone
        {"#,##0.##0", 14857.5, false, "14,857.500"},      // daily supply, m3/day
        {"#,##0.#0", 12000, false, "12,000.00"},          // a factory
        {"#,##0.#0", 11520, false, "11,520.00"},          // 8 hydrants x 1,440
        {"##,##0", 150000, false, "150,000"},             // a 15 ha block in m2
        {"##,##0", 600000, false, "600,000"},             // a 60 ha block
        {"##0.##0", 1225.49, false, "1225.490"},          // L/s on a puddling day
        {"##,###,##0", 131600000, false, "131,600,000"},  // 2,350 m x 56,000 yen
        {"###,###,##0", 1234567890, false, "1,234,567,890"},
        {"####0.##0", -14000, false, "-14000.000"},  // a trunk main, sign kept
        {"####0.##0", -33000.25, false, "-33000.250"},
        {"###0.##0", -1870.7456, false, "-1870.746"},  // effective head
        {"###0", 12000, false, "12000"},               // a 12 km main
        {"###0", -1000, false, "-1000"},               // one more than the mask by its sign
        {"###0.#0", -1000, false, "-1000.00"},         // an inflow
        {"0", 10, false, "10"},                        // case headings 10 and 11
        {"0", 11, false, "11"},
        {"####0.0", 118300, false, "118300.0"},  // people of a city
        {"######0", 1e7, true, "10000000"},
        {"###0", 9999.5, false, "10000"},  // rounding carries past the mask
    };
    for (const auto& c : cases) expect_field(c);
    EXPECT_EQ(fmt_right("###0", int32_t{-12345}), "-12345");
    EXPECT_EQ(fmt_right("###0", int64_t{3000000000}), "3000000000");
    EXPECT_EQ(fmt_right("###0", std::string_view("12345")), "12345");  // a numeric text is a number
}

TEST(FmtRight, IntegersAndText) {
    EXPECT_EQ(fmt_right("#####0", int32_t{-7}), "    -7");
    EXPECT_EQ(fmt_right("###0", std::string_view("AB")), "  AB");      // text placed unchanged
    EXPECT_EQ(fmt_right("###0", std::string_view("ABCDEF")), "CDEF");  // a text keeps its last 4
    EXPECT_EQ(fmt_right("###0", std::string_view("12.6")), "  13");    // a numeric text is a number
    EXPECT_EQ(fmt_right("###0", std::string_view("管路配管")), "管路配管");
}

TEST(PadRight, DisplayColumnsNeverCut) {
    EXPECT_EQ(pad_right(5, "ABCDEFG"), "ABCDEFG");
    EXPECT_EQ(pad_right(5, ""), "     ");
    EXPECT_EQ(pad_right(5, "N4"), "N4   ");
    EXPECT_EQ(pad_right(5, "節点"), "節点 ");  // 5 - 2 x 2 = 1 blank
    EXPECT_EQ(pad_right(5, "Ｎ４"), "Ｎ４ ");
    EXPECT_EQ(pad_right(7, "壌土"), "壌土   ");   // 7 - 4 = 3 blanks
    EXPECT_EQ(pad_right(5, "配水池"), "配水池");  // six columns: wider than the field
    EXPECT_EQ(pad_right(5, "ﾀﾝｸ"), "ﾀﾝｸ  ");      // half-width katakana take one column
    EXPECT_EQ(pad_right(6, "A節"), "A節   ");     // 6 - 3 = 3 blanks
}

TEST(PadTrim, TwoColumnsPerCharacter) {
    EXPECT_EQ(pad_trim(10, " AB "), "      AB");  // 10 - 2*2 = 6 blanks
    EXPECT_EQ(pad_trim(10, "散水栓"), "    散水栓");
    EXPECT_EQ(pad_trim(10, "ABCDE"), "ABCDE");
    EXPECT_EQ(pad_trim(10, "ABCDEF"), "ABCDEF");
}

TEST(PlainText, SevenSignificantDigits) {
    EXPECT_EQ(plain_text(3), "3");
    EXPECT_EQ(plain_text(12.5), "12.5");
    EXPECT_EQ(plain_text(-4.25), "-4.25");
    EXPECT_EQ(plain_text(static_cast<float>(0.1f)), "0.1");
    EXPECT_EQ(plain_text(static_cast<float>(9e-5f)), "9E-05");
    EXPECT_EQ(plain_text(1234567.8), "1234568");
    EXPECT_EQ(plain_text(0.000123), "0.000123");
}

TEST(RoundHalfUp, Points) {
    EXPECT_DOUBLE_EQ(round_half_up(2.345, 2), 2.35);  // floor(234.5+0.5)/100 (234.49999.. +.5)
    EXPECT_DOUBLE_EQ(round_half_up(-1.5, 0), -1.0);   // half up, not away from zero
    EXPECT_DOUBLE_EQ(round_half_up(0.0123456, 6), 0.012346);
    // To a whole number: floor(x + 0.5).
    EXPECT_EQ(round_half_up(2.5), 3.0);
    EXPECT_EQ(round_half_up(-2.5), -2.0);
    EXPECT_EQ(round_half_up(2.4999), 2.0);
    // Tens of litres to hundredths of m3, as the miscellaneous supply is kept:
    // 1234.5 L / 10 = 123.45 -> 123 -> 1.23 m3
    EXPECT_DOUBLE_EQ(round_half_up(1234.5 / 10) / 100, 1.23);
}

TEST(FmtRight, NonFiniteIsAnError) {
    EXPECT_THROW(fmt_right("###0", 1.0 / 0.0), std::runtime_error);
}

TEST(Text, WidthsAndCodec) {
    EXPECT_EQ(char_count("節点AB"), 4u);
    EXPECT_EQ(display_width("節点AB"), 6u);
    EXPECT_EQ(display_width("ﾊﾞｰｼﾞｮﾝ"), 7u);                  // half-width katakana take one column
    EXPECT_EQ(utf8_to_cp932("表"), std::string("\x95\x5c"));  // trail byte 0x5C
    EXPECT_EQ(cp932_to_utf8("\x95\x5c"), "表");
    EXPECT_EQ(utf8_to_cp932("\xF0\x9F\x98\x80"), "?");  // not in CP932
    EXPECT_EQ(cp932_to_utf8("A\xFF"), "A\xEF\xBF\xBD");
}

}  // namespace
}  // namespace pna
