// The run context: the program-wide tables, the output channel and the one
// input channel, passed by reference to every reader and stage.
#pragma once

#include <functional>
#include <string>

#include "io/data_file.h"
#include "io/output_channel.h"
#include "model/results.h"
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
    // true: the report stages also keep their values in `results` (the
    // workbook, the CSV tables, the pressure check). A plain run keeps none.
    bool keep_results = false;
    Results results;
    // Called after the last case, before the closing step (the results outputs).
    std::function<void(Run&)> after_cases;
};

}  // namespace pna
