// A data file as the tables of the workspace edit it: every field the
// readers read, with its line, its place on the line and its section. An edit
// replaces the bytes of that one field; every other byte of the file (the
// headers, the remarks, the blanks, the line ends and the fields not edited)
// stays as it was, so that a file saved without edits is the same file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/data_layout.h"

namespace pna::gui {

struct DataField {
    int line = 0;   // from 1
    int place = 0;  // on its line, from 0; -1 when the line does not split to it
    std::string section;
    std::string text;  // as the reader reads it (UTF-8)
};

class DataDocument {
  public:
    DataDocument() = default;
    // Throws std::runtime_error when the file cannot be read.
    static DataDocument read(const std::filesystem::path& path);
    static DataDocument from_bytes(std::string bytes);
    // The text of a data file made in memory (from a workbook): UTF-8 with
    // LF line ends, kept in UTF-8 whatever it holds.
    static DataDocument from_text(std::string utf8_text);

    // The file as it is saved: its bytes with the edits.
    std::string bytes() const;
    // The text the readers see (UTF-8), for the checker.
    std::string text() const;
    const std::vector<DataField>& fields() const { return fields_; }
    // Why reading stopped before the end, empty when the whole file was read.
    const std::string& read_error() const { return read_error_; }
    // The control values that shape the sections, as the file was read.
    const FileShape& shape() const { return shape_; }

    // Gives field i a new text, quoted when it holds a comma or leading or
    // trailing blanks. Throws std::invalid_argument for a text the file
    // cannot hold as one field (a double quote, a line break, a character
    // that a CP932 file lacks).
    void set_field(size_t i, const std::string& utf8_text);
    bool edited() const { return bytes() != original_; }
    bool field_edited(size_t i) const;
    // After a save: the bytes now on disk are the original.
    void mark_saved();
    bool is_utf8() const { return utf8_; }

  private:
    struct Span {
        size_t begin = 0, end = 0;  // bytes of the field on its line
    };
    // The fields of a line (without its line end), as the reader splits it.
    std::vector<Span> split(size_t line) const;
    static DataDocument of(std::string bytes, bool utf8);
    void index();

    std::string original_;
    std::vector<std::string> lines_;  // each line's bytes, its line end kept
    std::vector<std::string> first_texts_;
    bool utf8_ = false;
    bool bom_ = false;
    std::vector<DataField> fields_;
    std::string read_error_;
    FileShape shape_;
};

}  // namespace pna::gui
