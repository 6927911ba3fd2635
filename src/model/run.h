// The run context: the program-wide tables, the output channel and the one
// input channel, passed by reference to every reader and stage.
#pragma once

#include <functional>
#include <string>

#include "io/data_file.h"
#include "io/output_channel.h"
#include "model/tables.h"

namespace pna {

// The current time of day as "HH:MM:SS".
std::string system_time_of_day();

struct Run {
    explicit Run(Console& console) : out(console) {}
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
};

}  // namespace pna
