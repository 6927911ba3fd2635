// The data file as one input channel: a stream of comma-separated fields.
// A comma or the end of a line ends a field, blanks before a field are skipped,
// a double-quoted text may hold commas, an empty line is one empty field.
// The file is CP932 text. It is read as UTF-8 only where CP932 cannot be meant:
// a byte order mark, or UTF-8 sequences that no run of half-width katakana
// forms. A UTF-16 file is refused. Reading past the end is an error.
// What is read on past (a number field that is not a number, a quote left
// open, a stray byte, a character CP932 cannot hold) is told to on_warning.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pna {

// A failure while reading the data file; the driver adds the line and section.
class DataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One field as a reader read it: its line, its text and the section being read.
struct FieldRecord {
    int line;
    std::string text;
    std::string section;
};

class DataFile {
  public:
    // Opens and decodes the whole file; throws DataError when it cannot be read.
    void open(const std::filesystem::path& path);
    // Reads decoded UTF-8 text directly (tests, tools).
    void open_text(std::string utf8_text);
    void close();
    bool is_open() const { return open_; }

    // The next field as text (trailing blanks of an unquoted field dropped).
    std::string read_text();
    // The next field as a number; an empty field reads as 0, and so does a
    // field that is not a number, with a warning. A value beyond the range of
    // the item ends the run.
    float read_real();
    double read_double();
    int32_t read_int();
    int16_t read_int16();

    // Reads a section's free-text header, up to and with the field "*".
    void skip_header();

    // True when no field is left.
    bool at_end() const;
    // Line (from 1) on which the last field read began; 0 before any.
    int line() const { return field_line_; }
    // Name of the section being read, for diagnostics; empty outside the readers.
    std::string section;
    // Optional observer of every field read: its line and its text. Tools that
    // check a data file use it to place each value on its line; reading does
    // not depend on it.
    std::function<void(int line, const std::string& field)> on_field;

    // Optional observer of what is read on past: the line and what was found.
    std::function<void(int line, const std::string& what)> on_warning;
    // "データファイル <path> の <line> 行目 (<section>)", for messages.
    std::string place(int line) const;

    // Parses a numeric field: the whole trimmed field must be a finite number.
    static bool parse_number(std::string_view field, double& value);
    // How a field reads as a number.
    // NotFinite: "nan", "inf" and the like, which no figure of a design may be.
    enum class NumberForm { Empty, Number, TooLarge, NotANumber, NotFinite };
    static NumberForm classify_number(std::string_view field, double& value);
    // The warning for a field that is not a number (its text, with a hint for
    // full-width digits), without the place.
    static std::string not_a_number_text(int field_no, const std::string& field);

  private:
    double read_number(const char* range_message, double limit);
    void warn(int line, const std::string& what) {
        if (on_warning) on_warning(line, what);
    }
    std::string decode(const std::string& bytes);
    std::string warn_unencodable(std::string utf8);

    std::string path_;
    std::string last_text_;  // text of the last field read
    int field_no_ = 0;       // place of the last field on its line, from 1
    std::string text_;
    size_t pos_ = 0;
    int line_ = 1;        // line of pos_
    int field_line_ = 0;  // line of the last field
    bool open_ = false;
    bool comma_at_end_ = false;  // the last field ended with a comma at the end of the file
};

}  // namespace pna
