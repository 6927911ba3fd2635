#include "io/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace pna {

namespace fs = std::filesystem;

void* module_function(const std::string& module_file, const char* symbol, const std::string& what) {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error(what + "のモジュールの場所がわかりません");
    const fs::path folder = program.parent_path();
    std::string reason;
    for (const fs::path& candidate : {folder / module_file, folder / ".." / "lib" / module_file}) {
        if (!fs::exists(candidate, ec)) continue;
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            reason = e ? e : candidate.string();
            continue;
        }
        if (void* f = dlsym(handle, symbol)) return f;
        reason = candidate.string() + " に " + symbol + " がありません";
    }
    if (reason.empty())
        reason = module_file + " が " + folder.string() + " にも " +
                 (folder / ".." / "lib").lexically_normal().string() + " にもありません";
    throw std::runtime_error(what + "のモジュールを読み込めません: " + reason);
}

}  // namespace pna
