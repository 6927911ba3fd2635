#include "io/data_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "io/file_checks.h"
#include "support/files.h"
#include "support/scripted_console.h"

namespace pna {
namespace {

std::vector<std::string> fields(const std::string& text, size_t n) {
    DataFile f;
    f.open_text(text);
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back(f.read_text());
    return out;
}

struct FieldCase {
    const char* name;
    const char* text;
    std::vector<std::string> expected;
};

TEST(DataFile, FieldSyntax) {
    const FieldCase cases[] = {
        {"commas and line ends", "a,b\r\nc\r\n", {"a", "b", "c"}},
        {"leading blanks skipped, trailing dropped", "  a  ,   b\r\n", {"a", "b"}},
        {"quoted text keeps commas", "\"x, y\",z\r\n", {"x, y", "z"}},
        {"empty fields", "1,,2\r\n\r\n3\r\n", {"1", "", "2", "", "3"}},
        {"a record over two lines", "1,2,\r\n3\r\n", {"1", "2", "", "3"}},
        {"LF only and CR only", "a\nb\rc", {"a", "b", "c"}},
        {"comma at the end of the file", "a,", {"a", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(fields(c.text, c.expected.size()), c.expected) << c.name;
}

TEST(DataFile, NumbersAndEndOfFile) {
    DataFile f;
    f.open_text("12.5,abc,,7,-3.6,40000,1e40");
    EXPECT_FLOAT_EQ(f.read_real(), 12.5f);
    EXPECT_EQ(f.read_int(), 0);  // not a number reads 0 (with a warning, below)
    EXPECT_EQ(f.read_int(), 0);  // empty reads 0
    EXPECT_EQ(f.read_int(), 7);
    EXPECT_EQ(f.read_int(), -4);
    EXPECT_THROW(f.read_int16(), DataError);  // beyond a 16-bit integer
    EXPECT_THROW(f.read_real(), DataError);   // beyond a single-precision real
    EXPECT_THROW(f.read_text(), DataError);   // past the end
}

struct MalformedNumber {
    const char* text;  // the field as written, on line 2 as the third field
    float value;       // what it reads as
    const char* says;  // part of the warning, or "" for none
};

// Fields that are not numbers read as 0, and the warning names the field and
// its text; values beyond a real end the read as 1e39 always did.
TEST(DataFile, MalformedNumberFieldsAreNamed) {
    const MalformedNumber cases[] = {
        {"100m", 0, "3 番目の項目 \"100m\" は数値ではないため 0 と読みます"},
        {"1OO", 0, "\"1OO\" は数値ではない"},
        {"2.0.5", 0, "\"2.0.5\" は数値ではない"},
        {"１００", 0, "全角数字は読めません"},
        {"+12.5", 12.5f, ""},
        {" 7 ", 7, ""},
        {"", 0, ""},
        {"1e-400", 0, ""},  // below the smallest double: 0, as a number
    };
    for (const auto& c : cases) {
        DataFile f;
        std::vector<std::pair<int, std::string>> warned;
        f.on_warning = [&](int line, const std::string& w) { warned.emplace_back(line, w); };
        f.open_text(std::string("head\r\n1,2,") + c.text + ",4\r\n");
        f.read_text();
        f.read_real();
        f.read_real();
        EXPECT_FLOAT_EQ(f.read_real(), c.value) << c.text;
        if (*c.says == '\0') {
            EXPECT_TRUE(warned.empty()) << c.text << ": " << warned.front().second;
        } else {
            ASSERT_EQ(warned.size(), 1u) << c.text;
            EXPECT_EQ(warned[0].first, 2) << c.text;
            EXPECT_NE(warned[0].second.find(c.says), std::string::npos) << warned[0].second;
        }
    }
    // NaN and Inf are refused, never read as 0.
    for (const char* word : {"NaN", "inf", "-Infinity"}) {
        DataFile f;
        f.open_text(word);
        try {
            f.read_real();
            ADD_FAILURE() << word;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("有限の数値ではありません"), std::string::npos)
                << e.what();
        }
    }
    for (const char* big : {"1e39", "1e400", "-1e400"}) {
        DataFile f;
        f.open_text(big);
        EXPECT_THROW(f.read_real(), DataError) << big;
    }
    DataFile f;
    f.open_text("1e400");
    EXPECT_THROW(f.read_int(), DataError);
}

TEST(DataFile, QuoteLeftOpenIsNamed) {
    DataFile f;
    std::vector<int> lines;
    f.on_warning = [&](int line, const std::string&) { lines.push_back(line); };
    f.open_text("a\r\n\"name,b\r\nc\r\n");
    EXPECT_EQ(f.read_text(), "a");
    EXPECT_EQ(f.read_text(), "name,b");
    EXPECT_EQ(f.read_text(), "c");
    EXPECT_EQ(lines, std::vector<int>{2});
}

TEST(DataFile, LineNumbersOfFields) {
    DataFile f;
    f.open_text("head\r\n*\r\n1,2\r\n\r\n3\r\n");
    f.read_text();
    f.read_text();
    f.read_text();
    EXPECT_EQ(f.line(), 3);
    f.read_text();
    f.read_text();  // the empty line
    EXPECT_EQ(f.line(), 4);
    f.read_text();
    EXPECT_EQ(f.line(), 5);
}

TEST(DataFile, DecodesCp932BeforeSplittingAndReadsUtf8) {
    test::TempDir dir;
    // "表" is 0x95 0x5C in CP932: its trail byte must not be taken as text.
    std::ofstream(dir / "a.dat", std::ios::binary) << "\x95\x5C,\x8E\x9E\r\n";
    DataFile f;
    f.open(dir / "a.dat");
    EXPECT_EQ(f.read_text(), "表");
    EXPECT_EQ(f.read_text(), "時");

    std::ofstream(dir / "u.dat", std::ios::binary) << "\xEF\xBB\xBF節点,時\r\n";
    DataFile u;
    u.open(dir / "u.dat");
    EXPECT_EQ(u.read_text(), "節点");
    EXPECT_EQ(u.read_text(), "時");
}

struct EncodedFile {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;  // the fields as read
    const char* warns;               // part of a warning, or "" for none
};

// The encoding is taken from what the bytes can mean: half-width katakana in
// CP932 form pairs that are also valid UTF-8, and stay CP932.
TEST(DataFile, EncodingIsNeverGuessedWrong) {
    const EncodedFile cases[] = {
        // ﾅｶ = C5 B6, ﾆｼ = C6 BC, ﾋｶﾞｼ = CB B6 DE BC, ﾃｽﾄｱ = C3 BD C4 B1 in CP932.
        {"CP932 half-width katakana",
         "\xC5\xB6,\xC6\xBC,\xCB\xB6\xDE\xBC,\xC3\xBD\xC4\xB1\r\n",
         {"ﾅｶ", "ﾆｼ", "ﾋｶﾞｼ", "ﾃｽﾄｱ"},
         ""},
        {"UTF-8 kanji without a BOM", "水源,東町\r\n", {"水源", "東町"}, ""},
        {"UTF-8 half-width katakana with a BOM", "\xEF\xBB\xBFﾅｶ,ﾆｼ\r\n", {"ﾅｶ", "ﾆｼ"}, ""},
        {"UTF-8 with a stray byte",
         "水源,東町,西町\r\n南町,北\xFF町\r\n",
         {"水源", "東町", "西町", "南町", "北\xEF\xBF\xBD町"},
         "2 行目: UTF-8 として読めないバイト"},
        {"UTF-8 character that CP932 cannot hold",
         "水源,\xF0\x9F\x98\x80町\r\n",
         {"水源", "\xF0\x9F\x98\x80町"},
         "1 行目: 文字 \"\xF0\x9F\x98\x80\" は CP932 にない"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        std::ofstream(dir / "a.dat", std::ios::binary | std::ios::trunc) << c.bytes;
        DataFile f;
        std::string warned;
        f.on_warning = [&](int line, const std::string& w) {
            warned += std::to_string(line) + " 行目: " + w + "\n";
        };
        f.open(dir / "a.dat");
        for (const auto& n : c.names) EXPECT_EQ(f.read_text(), n) << c.what;
        if (*c.warns == '\0')
            EXPECT_EQ(warned, "") << c.what;
        else
            EXPECT_NE(warned.find(c.warns), std::string::npos) << c.what << ": " << warned;
    }
    // Excel's Unicode text is UTF-16 with a byte order mark.
    std::ofstream(dir / "w.dat", std::ios::binary) << std::string(
        "\xFF\xFE"
        "1\0,\0"
        "2\0",
        8);
    DataFile w;
    try {
        w.open(dir / "w.dat");
        ADD_FAILURE() << "a UTF-16 file was read";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "UTF-16 のファイルは読めません。CP932 か UTF-8 で保存してください");
    }
}

TEST(DataFile, MissingFile) {
    DataFile f;
    EXPECT_THROW(f.open("/nonexistent/PNA.DAT"), FileError);
}

}  // namespace
}  // namespace pna
