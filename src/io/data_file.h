// The data file as one input channel: a stream of comma-separated fields.
// A comma or the end of a line ends a field, blanks before a field are skipped,
// a double-quoted text may hold commas, an empty line is one empty field.
// The file is CP932 text; a file that is valid UTF-8 (with or without a byte
// order mark) is read as UTF-8. Reading past the end is an error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pna {

// A failure while reading the data file; the driver adds the line and section.
class DataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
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
    // The next field as a number; a field that is not a number reads as 0.
    float read_real();
    double read_double();
    int32_t read_int();
    int16_t read_int16();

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

    // Parses a numeric field: the whole trimmed field must be a number.
    static bool parse_number(std::string_view field, double& value);

  private:
    std::string text_;
    size_t pos_ = 0;
    int line_ = 1;        // line of pos_
    int field_line_ = 0;  // line of the last field
    bool open_ = false;
    bool comma_at_end_ = false;  // the last field ended with a comma at the end of the file
};

}  // namespace pna
