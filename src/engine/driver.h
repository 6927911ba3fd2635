// The driver of one calculation run: the banner, reading the data file, the
// loop incidence and the case loop, and the closing step.
#pragma once

#include "model/run.h"

namespace pna {

// The whole run, from the banner to the closing step. Returns the normal end;
// the answer "いいえ" and the error exit leave by throwing RunEnd.
RunEnd run_calculation(Run& run);

// Runs the calculation and returns how it ended, with the data file closed.
RunEnd execute_run(Run& run);

// The closing step: times, the finish notice, closing the channels.
void finish_run(Run& run);

}  // namespace pna
