// The run context: the program-wide tables, the output channel and the one
// input channel, passed by reference to every reader and stage.
#pragma once

#include <functional>
#include <string>

#include "data/sengen.h"
#include "input/data_file.h"
#include "output/mesout.h"

namespace pna {

// The current time of day as "HH:MM:SS".
std::string system_time_of_day();

struct Run {
    explicit Run(Console& console) : out(console) {}
    Sengen d;                                                 // program-wide tables
    Mesout out;                                               // progress list, report, dialogs
    DataFile in;                                              // the one input channel
    std::function<std::string()> clock = system_time_of_day;  // time of day
    // false: the run reads and echoes the whole data file, then goes straight
    // to the closing step without calculating (reader tests, the file check).
    bool calculate = true;
};

// run_calculation: the whole run, from the banner to the closing step. Always
// ends by throwing RunEnd (normal end, "いいえ", or the error exit).
void run_calculation(Run& run);

// Runs the calculation and returns how it ended, with the data file closed.
RunEnd execute_run(Run& run);

// vemra_sub15: the closing step (times, finish notice, closing the channels).
void vemra_sub15(Run& run);

// Dimensions the tables that the readers of the pipe catalogue and the network
// records fill (the driver's step 12).
void dimension_tables(Run& run);

// The readers of the whole data file in file order (the driver's steps 7 to 15
// up to the pressure-adjustment nodes). after_control_record_1 runs right after
// control record 1 (the driver opens the report there); after_reader is told
// the name of every reader that has finished (vemra_sub9 ... vemra_sub12).
struct ReadHooks {
    std::function<void()> after_control_record_1;
    std::function<void(const char* reader)> after_reader;
};
void read_data_file(Run& run, const ReadHooks& hooks);

}  // namespace pna
