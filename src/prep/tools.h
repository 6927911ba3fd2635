// The command-line tools that prepare data files: --check, --import-inp and
// --export-inp, given their arguments as read by the command line.
#pragma once

#include <optional>
#include <string>

#include "prep/inp/importer.h"

namespace pna::prep {

enum class Tool { Check, ImportInp, ExportInp };

struct ToolRequest {
    Tool tool = Tool::Check;
    std::string input;
    std::string output;  // none for Check
    bool agricultural = false;
    bool force = false;    // an existing output is replaced
    bool verbose = false;  // every warning of the import, not one line per kind
    bool sized = false;    // the export calculates and writes the diameters used
    bool sizing_given = false;
    SizingChoice sizing;
};

// Why the tool may not run: an output would land on its input or on another
// output.
std::optional<std::string> tool_clash(const ToolRequest& request);

// Runs the tool; returns the exit status.
int run_tool(const ToolRequest& request);

}  // namespace pna::prep
