// The entry every module carries: the build it belongs to, which the program
// compares with its own before it calls anything else in the module.
#include "io/module_loader.h"
#include "io/version.h"

extern "C" __attribute__((visibility("default"))) const char* pna_module_build_id() {
    return pna::build_id();
}
