/*
 * Finds a C function in a module opened at run time. module_function derives the folders from the
 * running program's path and hands them to module_function_in, which tries each folder in order,
 * opens the module file it finds there, checks its build through other_build() and looks up the
 * symbol. A failure at one folder moves on to the next, and when no folder yields the function a
 * std::runtime_error explains the last failure seen.
 */
#include "io/module_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "io/version.h"

namespace pna {

namespace fs = std::filesystem;

namespace {

// Why the module at `path`, opened as `handle`, may not be used by this
// program; empty when it belongs to the same build.
std::string other_build(void* handle, const fs::path& path) {
    // A module without the build entry is refused before anything else in it is looked up.
    auto id = reinterpret_cast<ModuleBuildId>(dlsym(handle, kModuleBuildSymbol));
    if (!id) return path.string() + " には版の情報 (" + kModuleBuildSymbol + ") がありません";
    const char* theirs = id();
    // A null build text from the module counts as another build and shows as "?".
    if (theirs && !std::strcmp(theirs, build_id())) return {};
    return path.string() + " はこのプログラムと別の版のものです (モジュール " +
           (theirs ? theirs : "?") + "、プログラム " + build_id() + ")";
}

}  // namespace

void* module_function(const std::string& module_file, const char* symbol, const std::string& what) {
    std::error_code ec;
    // The running program's path comes from the Linux /proc/self/exe link; without it no folder
    // can be derived.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error(what + "のモジュールの場所がわかりません");
    const fs::path folder = program.parent_path();
    return module_function_in({folder, folder / ".." / "lib", folder / ".." / "lib" / "pna"},
                              module_file, symbol, what);
}

void* module_function_in(const std::vector<fs::path>& places, const std::string& module_file,
                         const char* symbol, const std::string& what) {
    std::error_code ec;
    std::string reason;
    for (const fs::path& place : places) {
        const fs::path candidate = (place / module_file).lexically_normal();
        // An error while checking the file counts as the file being absent.
        if (!fs::exists(candidate, ec)) continue;
        // RTLD_NOW resolves every symbol at opening, so a module missing a library fails here
        // rather than when called; RTLD_LOCAL keeps its symbols out of the lookups of modules
        // opened later.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            reason = e ? e : candidate.string();
            continue;
        }
        // A module of another build is never called: its entries may take
        // other structures than the program passes.
        reason = other_build(handle, candidate);
        if (!reason.empty()) continue;
        if (void* f = dlsym(handle, symbol)) return f;
        reason = candidate.string() + " に " + symbol + " がありません";
    }
    // Only the last folder's failure is kept; when the file was found nowhere, the message lists
    // every folder searched.
    if (reason.empty()) {
        reason = module_file + " が ";
        for (size_t i = 0; i < places.size(); ++i)
            reason += places[i].lexically_normal().string() + (i + 1 < places.size() ? "、" : "");
        reason += " のどれにもありません";
    }
    throw std::runtime_error(what + "のモジュールを読み込めません: " + reason);
}

}  // namespace pna
