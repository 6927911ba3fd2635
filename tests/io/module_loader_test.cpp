#include "io/module_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace pna {
namespace {

TEST(ModuleLoader, AMissingModuleOrFunctionIsAnErrorNamingWhatIsMissing) {
    try {
        module_function("libpna_no_such_module.so", "f", "印刷");
        FAIL() << "a missing module must throw";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("印刷のモジュールを読み込めません: ", 0), 0u) << what;
        EXPECT_NE(what.find("libpna_no_such_module.so"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace pna
