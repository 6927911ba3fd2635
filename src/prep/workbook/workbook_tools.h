// The command-line tools of the workbook form of the data file
// (--data-to-xlsx, --data-from-xlsx, --data-to-csv, --data-from-csv), its
// check, and a run that reads a workbook directly.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "model/run.h"
#include "prep/workbook/workbook.h"

namespace pna::prep {

enum class BookTool { DataToXlsx, DataFromXlsx, DataToCsv, DataFromCsv };

struct BookRequest {
    BookTool tool = BookTool::DataToXlsx;
    std::string input;
    std::string output;
    bool force = false;  // an existing output is replaced
};

// Why the tool may not run: an output (a CSV book is its sheet files) would
// land on an input or on another output.
std::optional<std::string> book_clash(const BookRequest& request);

// Runs the tool; returns the exit status.
int run_book_tool(const BookRequest& request);

// --check of a workbook: the problems of the book, then those of the data file
// made from it, each named by sheet and row. Returns the exit status.
int check_workbook(const std::filesystem::path& book);

// A workbook made anew from the text of a data file, as the window saves a
// workbook it edits: the book, what it cannot hold as the text has it, and
// the data it reads back to. Throws std::runtime_error when the text does not
// read to its end (naming the line) or when the book would not read back
// (naming its problems), so that no workbook is written that cannot be read.
// The `existing` pipes keep their 既設 marks.
struct BookOfText {
    Book book;
    std::vector<std::string> warnings;
    DataFromBook read_back;
};
BookOfText book_of_text(const std::string& utf8_text, const std::vector<PipeEnds>& existing = {});

// True when the run should read this path as a workbook.
bool is_workbook_path(const std::filesystem::path& path);

// The data file of a workbook for a step that reads data files on disk (the
// design): its bytes as --data-from-xlsx writes them, and the pipes its 既設
// columns mark. Throws std::runtime_error naming the book's problems.
struct DataFileOfBook {
    std::string bytes;
    std::vector<PipeEnds> existing;
};
DataFileOfBook data_file_of_book(const std::filesystem::path& book);

// Writes the book of the data file `data` as the xlsx workbook `xlsx`, the
// `existing` pipes marked; an existing workbook is replaced only when `replace`.
void write_book_of_data_file(const std::filesystem::path& data, const std::filesystem::path& xlsx,
                             const std::vector<PipeEnds>& existing, bool replace);

// Makes the run read the workbook at `path` through the same conversion, in
// memory: its problems end the run through the error exit, its warnings are
// progress lines, and diagnostics name the sheet and row of a line.
void use_workbook(Run& run, const std::filesystem::path& path);

}  // namespace pna::prep
