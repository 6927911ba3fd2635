#include "io/module_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace pna {
namespace {

std::string load_error(const std::vector<std::filesystem::path>& folders, const std::string& file,
                       const char* symbol) {
    try {
        module_function_in(folders, file, symbol, "印刷");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(ModuleLoader, AMissingModuleOrFunctionIsAnErrorNamingWhatIsMissing) {
    const std::string what = load_error({"/nonexistent"}, "libpna_no_such_module.so", "f");
    EXPECT_EQ(what.rfind("印刷のモジュールを読み込めません: ", 0), 0u) << what;
    EXPECT_NE(what.find("libpna_no_such_module.so"), std::string::npos) << what;

    // The program's own modules are found from where it runs, and are of its build.
    EXPECT_NO_THROW(module_function("libpna_results_xlsx.so", "pna_results_xlsx_write", "x"));
}

// A module from another build is never called: the error names its file and
// both builds, before any of its entries is looked up.
TEST(ModuleLoader, AModuleOfAnotherBuildIsRefusedNamingItsFile) {
    const std::filesystem::path folder = PNA_OTHER_BUILD_MODULE_DIR;
    const std::string what = load_error({folder}, "libpna_test_other_build.so", "pna_test_entry");
    EXPECT_NE(
        what.find((folder / "libpna_test_other_build.so").string() + " はこのプログラムと別の版"),
        std::string::npos)
        << what;
    EXPECT_NE(what.find("0.0.0 (commit 0000000) other"), std::string::npos) << what;
}

}  // namespace
}  // namespace pna
