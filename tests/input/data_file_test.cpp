#include "io/data_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "io/file_checks.h"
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
    EXPECT_EQ(f.read_int(), 0);  // not a number reads 0
    EXPECT_EQ(f.read_int(), 0);  // empty reads 0
    EXPECT_EQ(f.read_int(), 7);
    EXPECT_EQ(f.read_int(), -4);
    EXPECT_THROW(f.read_int16(), DataError);  // beyond a 16-bit integer
    EXPECT_THROW(f.read_real(), DataError);   // beyond a single-precision real
    EXPECT_THROW(f.read_text(), DataError);   // past the end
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

TEST(DataFile, MissingFile) {
    DataFile f;
    EXPECT_THROW(f.open("/nonexistent/PNA.DAT"), FileError);
}

}  // namespace
}  // namespace pna
