// The one writer of data file text: it spells every section's header line and
// lays out the records, each checked against the record shape of the layout.
// Field texts pass through as given, so that a value written as text (a
// non-number a user typed) reaches the reader, and its warning, unchanged.
#pragma once

#include <string>
#include <vector>

#include "model/data_layout.h"

namespace pna {

class DataFileWriter {
  public:
    // Lines end with line_end ("\n" or "\r\n").
    explicit DataFileWriter(std::string line_end = "\n") : line_end_(std::move(line_end)) {}

    // A free-text line at the head of the file, before the first section's
    // header (it becomes part of that header): commas and quotes become blanks,
    // so that no field of it ends the header or opens a quote.
    void title(const std::string& text);
    // Starts a section: its header line and the field "*" that ends it. The
    // sections come in reading order, each one the file's shape calls for.
    void section(DataSection s);
    // One record on one line. A record of a section with a record shape must
    // have exactly its fields; the values of a list and of the loop list may
    // stand on as many lines as the caller likes.
    void record(const std::vector<std::string>& fields);
    // The line of the next record, from 1.
    int next_line() const { return lines_ + 1; }

    const std::string& text() const { return text_; }
    std::string take() { return std::move(text_); }

  private:
    void line(const std::string& s);
    void learn_shape(const std::vector<std::string>& fields);

    std::string line_end_;
    std::string text_;
    int lines_ = 0;
    bool started_ = false;
    DataSection section_ = DataSection::ControlRecord1;
    FileShape shape_;
};

}  // namespace pna
