// The command-line tools that prepare data files: --check, --import-inp,
// --export-inp.
#pragma once

namespace pna::prep {

// The command-line tools: --check, --import-inp, --export-inp. Returns the exit
// status; is_prep_command tells whether the arguments ask for one of them.
bool is_prep_command(int argc, char** argv);
int prep_main(int argc, char** argv);

}  // namespace pna::prep
