// Optional parts of the program built as modules (shared objects opened only
// when they are first needed), so that a run that does not need them does not
// load their libraries. A module lives beside the program or in ../lib from it
// (the build tree), or in ../lib/pna from it (an installed program).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pna {

// A module file and the part of the program it provides (named in messages).
struct Module {
    const char* file;  // e.g. "libpna_printer.so"
    const char* what;  // e.g. "印刷"
};

// One C entry of a module, typed: declared once, in the header of the folder
// that calls it, beside the module the entry belongs to.
template <class Function>
struct ModuleEntry {
    Module module;
    const char* symbol;
};

// The address of the C function `symbol` in the module file `module_file`,
// looked for in the folder of the running program, then in ../lib and
// ../lib/pna from it. The module must come from the same build as the program
// (its pna_module_build_id entry is compared with build_id() before anything
// else in it is used). The module stays loaded until the program ends.
// Throws std::runtime_error with `what` (the part of the program the module
// provides) in its message when the module or the function cannot be found,
// or when the module belongs to another build.
void* module_function(const std::string& module_file, const char* symbol, const std::string& what);
// The same, looked for in the given folders, in order.
void* module_function_in(const std::vector<std::filesystem::path>& folders,
                         const std::string& module_file, const char* symbol,
                         const std::string& what);

template <class Function>
Function module_entry(const ModuleEntry<Function>& entry) {
    return reinterpret_cast<Function>(
        module_function(entry.module.file, entry.symbol, entry.module.what));
}

// The entry every module exports: the build it belongs to.
inline constexpr const char* kModuleBuildSymbol = "pna_module_build_id";
using ModuleBuildId = const char* (*)();

}  // namespace pna
