// Optional parts of the program built as modules (shared objects opened only
// when they are first needed), so that a run that does not need them does not
// load their libraries. A module lives beside the program or in ../lib from it.
#pragma once

#include <string>

namespace pna {

// The address of the C function `symbol` in the module file `module_file`
// (e.g. "libpna_printer.so"), looked for in the folder of the running program,
// then in ../lib from it. The module stays loaded until the program ends.
// Throws std::runtime_error with `what` (the part of the program the module
// provides) in its message when the module or the function cannot be found.
void* module_function(const std::string& module_file, const char* symbol, const std::string& what);

}  // namespace pna
