// Every input that the fuzzer once found troublesome runs to an orderly end:
// normal, stopped or the error exit, never a crash (the sanitizer build checks
// memory and undefined behaviour on the way).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/scripted_console.h"

namespace pna {
namespace {

TEST(FuzzRegressions, EveryInputEndsInAnOrderlyWay) {
    std::filesystem::path dir = std::filesystem::path(PNA_EXAMPLES) / ".." / "fuzz" / "regressions";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".dat") continue;
        auto r = test::run_file(e.path());
        for (const auto& l : r.lines) {
            EXPECT_EQ(l.find("nan"), std::string::npos) << e.path();
            EXPECT_EQ(l.find("inf"), std::string::npos) << e.path();
        }
        SUCCEED() << e.path().filename();
    }
}

}  // namespace
}  // namespace pna
