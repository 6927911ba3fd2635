// pna --design: the least-cost diameters that pass the pressure check,
// written as a data file that the command line then calculates as a run.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "app/common/options.h"
#include "optimise/diameter_design.h"
#include "results/results_outputs.h"

namespace pna::app {

// A usage mistake in the design options, or nothing.
std::optional<std::string> design_mistake(const Parsed& args);

// Searches the design the arguments ask for, shows its progress and report on
// the terminal and writes the designed data file. The design, for the run
// that follows, or the exit status when the design ends in an error.
std::variant<optimise::DesignOutcome, int> run_design_command(const Parsed& args,
                                                              const ResultsRequest& results);

}  // namespace pna::app
