// The run context: the program-wide tables, the output channel and the one
// input channel, passed by reference to every reader and stage.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "io/data_file.h"
#include "io/output_channel.h"
#include "model/results.h"
#include "model/tables.h"

namespace pna {

// The current time of day as "HH:MM:SS".
std::string system_time_of_day();

struct Run {
    // What the input channel reads on past is written as a warning with its place.
    explicit Run(Console& console) : out(console) {
        in.on_warning = [this](int line, const std::string& what) {
            out.warn(in.place(line) + ": " + what);
        };
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    Tables tables;                                            // program-wide tables
    OutputChannel out;                                        // progress list, report, dialogs
    DataFile in;                                              // the one input channel
    std::function<std::string()> clock = system_time_of_day;  // time of day
    // false: the run reads and echoes the whole data file, then goes straight
    // to the closing step without calculating (reader tests, the file check).
    bool calculate = true;
    // A data file made in memory (from a workbook): when set, the run reads the
    // text this returns (it may throw DataError) instead of data_path, and
    // describe_line names where a line of that text came from.
    std::function<std::string()> data_text;
    std::function<std::string(int line)> describe_line;
    // The most correction passes one balancing runs before it turns to
    // Newton's method (0: the program's bound, kMaxBalancingPasses).
    int balancing_pass_bound = 0;
    // Optional review of the whole data file once it has been read, before the
    // calculation (the front ends set it to the file check): every text it
    // returns is written as a warning, and the run goes on.
    std::function<std::vector<std::string>(const Run&)> review_entries;
    // While a review is set, the fields the run's read met, in reading order,
    // so that the review needs no read of its own; those from
    // fields_after_sections on follow the last section.
    std::vector<FieldRecord> fields_read;
    size_t fields_after_sections = 0;
    // Optional explanation of an error met while reading: what the file check
    // finds at or before the line where reading stopped (empty: nothing).
    std::function<std::string(const Run&)> explain_read_error;
    // true: the report stages also keep their values in `results` (the
    // workbook, the CSV tables, the pressure check). A plain run keeps none.
    bool keep_results = false;
    Results results;
    // Called after the last case, before the closing step (the results outputs).
    std::function<void(Run&)> after_cases;
};

}  // namespace pna
