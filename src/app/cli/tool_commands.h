// The data-file tools of the command line (--check, the INP and workbook
// commands): their arguments, read against the option table, become a
// request; a usage mistake is told with the tools' own synopsis.
#pragma once

#include "app/common/options.h"

namespace pna::app {

// Runs the tool the arguments ask for; returns the exit status.
int run_tool_command(const Parsed& args);

}  // namespace pna::app
